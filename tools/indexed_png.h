// SPDX-License-Identifier: GPL-2.0-or-later
// PNG pictures, read and written through libspng: indexed colour for the
// title picture, RGBA for icons.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct IndexedPicture {
    int width = 0;
    int height = 0;
    // The PNG's palette; entries past palette_size are black.
    std::array<std::array<uint8_t, 3>, 256> palette{};
    int palette_size = 0;
    std::vector<uint8_t> pixels;  // one palette index a pixel, top row first
};

// Decodes `png` into `picture`. Width and height are filled as soon as the
// header is read, so that a caller can report them also for a picture that
// is refused. Returns "" or what is wrong, in words for the author.
std::string decode_indexed_png(const std::string& png, IndexedPicture& picture);

// An 8-bit indexed PNG of the picture with palette_size entries (at least 1).
std::string encode_indexed_png(const IndexedPicture& picture);

// An 8-bit RGBA PNG of width * height pixels, four bytes each, top row first.
std::string encode_rgba_png(int width, int height, const std::vector<uint8_t>& rgba);
// Any PNG as 8-bit RGBA; "" or what is wrong.
std::string decode_rgba_png(const std::string& png, int& width, int& height, std::vector<uint8_t>& rgba);
