// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's data file, brk2lnch.dat: 31 level names, the title picture's
// palette and pixels.
#pragma once

#include <cstdint>
#include <cstdio>

// The name the launcher looks for, in the current directory.
constexpr const char* LAUNCHER_DATA_FILE = "brk2lnch.dat";
// The part of the picture that is shown: 70 rows of 240 pixels.
constexpr int TITLE_WIDTH = 240;
constexpr int TITLE_HEIGHT = 70;
constexpr int TITLE_PIXELS = TITLE_WIDTH * TITLE_HEIGHT;

// Reads the file into level_names, title_palette and title_picture. On
// failure prints "brk2lnch.dat not found!" or "Invalid DAT file!" and
// returns false.
bool load_launcher_data();

// The reading itself, without a message: fills the same objects from an open
// file and says whether the launcher accepts it.
bool read_launcher_data(std::FILE* file);
