// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's data file as this tool makes and reads it: level names in
// code page 437, the palette and the 240 by 70 title picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int NAME_COUNT = 31;
// A slot has 31 bytes for the line, its line end and the zero the reader
// puts behind it: CR LF leaves room for 28 characters, LF alone for 29.
constexpr int NAME_MAX_CHARACTERS = 29;
constexpr int PICTURE_WIDTH = 240;
constexpr int PICTURE_HEIGHT = 70;

struct LauncherData {
    std::vector<std::string> names;  // code page 437, without line ends
    std::array<std::array<uint8_t, 3>, 256> palette{};
    std::vector<uint8_t> pixels;  // PICTURE_WIDTH * PICTURE_HEIGHT
};

// UTF-8 text of names, one a line, into code page 437 names. `source` names
// the file in the messages. Returns one message for each problem found.
std::vector<std::string> parse_names(const std::string& text, const std::string& source,
                                     std::vector<std::string>& names);
// The names back as UTF-8 lines, each ended by LF.
std::string names_text(const std::vector<std::string>& names);

// The bytes of a data file, names ended by CR LF (the longest by LF alone,
// so that the zero behind it stays in its slot), sections right after them.
std::string encode_data_file(const LauncherData& data);

// Why the launcher's reader refuses these bytes, or "" when it does not.
// Follows the reader step by step, so that a refusal can be explained.
std::string refusal_reason(const std::string& file);

// What the reader left in the launcher's objects after accepting a file.
LauncherData data_from_launcher();
// Slot k's line as the reader stored it: up to its zero or the slot's end.
std::string slot_line(int slot);
// The slot's name: its line without the line end.
std::string slot_name(int slot);
// A note for a name the menu would not show as its own line, or "".
std::string slot_note(int slot);

// Code page 437 bytes as UTF-8, each byte its glyph.
std::string cp437_text(const std::string& bytes);
