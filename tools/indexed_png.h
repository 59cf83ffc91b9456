// Indexed-colour PNG pictures, read and written through libspng.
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
