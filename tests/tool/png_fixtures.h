// SPDX-License-Identifier: GPL-2.0-or-later
// PNG files for the tool's tests, in colour types and depths the tool must
// take or refuse.
#pragma once

#include "indexed_png.h"

#include <string>

// A picture whose pixels run through `colours` palette entries in a pattern
// that tells rows and columns apart; palette entry i is (i, 255 - i, 3 i).
IndexedPicture patterned_picture(int width, int height, int colours);
// The picture as an indexed PNG of 1, 2, 4 or 8 bits a pixel.
std::string indexed_png(const IndexedPicture& picture, int bit_depth);
// An RGB PNG, which the tool must refuse.
std::string rgb_png(int width, int height);
