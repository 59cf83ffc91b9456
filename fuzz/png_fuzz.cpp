// SPDX-License-Identifier: GPL-2.0-or-later
// brk2lnch-dat's PNG reader on any bytes. A picture it accepts has a pixel
// for every position and a palette of at most 256 entries; a small one
// encoded again decodes to the same picture.
#include "fuzz_target.h"

#include "indexed_png.h"

#include <string>

namespace {

constexpr size_t ROUND_TRIP_PIXELS = 64 * 1024;  // keeps each run quick

void check_round_trip(const IndexedPicture& picture) {
    if (picture.pixels.size() > ROUND_TRIP_PIXELS || picture.palette_size < 1) return;
    std::string png = encode_indexed_png(picture);
    if (png.empty()) return;  // the encoder refuses pixels past the palette
    IndexedPicture again;
    fuzz_require(decode_indexed_png(png, again).empty(), "an encoded picture decodes");
    fuzz_require(again.width == picture.width && again.height == picture.height, "the size survives encoding");
    fuzz_require(again.pixels == picture.pixels, "the pixels survive encoding");
    fuzz_require(again.palette == picture.palette, "the palette survives encoding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IndexedPicture picture;
    if (!decode_indexed_png(std::string(reinterpret_cast<const char*>(data), size), picture).empty()) return 0;
    fuzz_require(picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height,
                 "one pixel for every position");
    fuzz_require(picture.palette_size >= 1 && picture.palette_size <= 256, "a palette of 1 to 256 entries");
    check_round_trip(picture);
    return 0;
}
