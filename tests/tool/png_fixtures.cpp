// SPDX-License-Identifier: GPL-2.0-or-later
#include "png_fixtures.h"

#include <spng.h>

#include <cstdlib>
#include <vector>

namespace {

// Makes PNG files in memory for the tests, with libspng writing the chunks and the compressed
// data. Pixel indices made by a formula are packed into rows of the wanted bit depth, then header,
// palette and rows go to one shared encoder that returns the file's bytes as a string. The rows
// must already have the layout the header declares, because SPNG_FMT_PNG takes them as they are.
// An encoding that yields no buffer comes back as an empty string.
std::string encode(spng_ihdr header, const spng_plte* palette, const std::vector<uint8_t>& rows) {
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_ihdr(context, &header);
    if (palette != nullptr) spng_set_plte(context, const_cast<spng_plte*>(palette));
    spng_encode_image(context, rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(context, &length, &error);
    std::string png(static_cast<const char*>(buffer), buffer ? length : 0);
    std::free(buffer);
    spng_ctx_free(context);
    return png;
}

}  // namespace

IndexedPicture patterned_picture(int width, int height, int colours) {
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.palette_size = colours;
    for (int i = 0; i < colours; ++i)
        picture.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(3 * i)};
    // Along row y the sum grows by 7 + y a step, so neighbouring rows differ: with 256 colours row
    // 0 begins 0, 7, 14 and row 1 begins 13, 21, 29.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(static_cast<uint8_t>((x * 7 + y * 13 + x * y) % colours));
    return picture;
}

std::string indexed_png(const IndexedPicture& picture, int bit_depth) {
    // PNG rows start on a whole byte, so the bits are rounded up: 3 pixels of 4 bits take 2 bytes.
    size_t row_bytes = (static_cast<size_t>(picture.width) * bit_depth + 7) / 8;
    std::vector<uint8_t> rows(row_bytes * picture.height, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // The leftmost pixel takes a byte's high bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0. An index must fit in bit_depth bits, or it spills into its neighbour.
            int bit = x * bit_depth;
            rows[y * row_bytes + bit / 8] |=
                static_cast<uint8_t>(picture.pixels[y * picture.width + x] << (8 - bit_depth - bit % 8));
        }
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(picture.width);
    header.height = static_cast<uint32_t>(picture.height);
    header.bit_depth = static_cast<uint8_t>(bit_depth);
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte palette{};
    palette.n_entries = static_cast<uint32_t>(picture.palette_size);
    for (int i = 0; i < picture.palette_size; ++i)
        palette.entries[i] = {picture.palette[i][0], picture.palette[i][1], picture.palette[i][2], 0};
    return encode(header, &palette, rows);
}

std::string rgb_png(int width, int height) {
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    return encode(header, nullptr, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3, 0x80));
}
