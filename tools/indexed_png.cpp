// SPDX-License-Identifier: GPL-2.0-or-later
#include "indexed_png.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// Indexed colour has no case here, because decode_indexed_png asks for a name only once it has
// ruled that type out.
const char* colour_type_name(uint8_t type) {
    switch (type) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return "greyscale";
    case SPNG_COLOR_TYPE_TRUECOLOR: return "RGB";
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return "greyscale with alpha";
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return "RGBA";
    default: return "of an unknown colour type";
    }
}

// Rows of 1, 2 or 4 bits a pixel hold several pixels a byte, leftmost in
// the high bits.
void unpack_rows(const std::vector<uint8_t>& rows, int bit_depth, IndexedPicture& picture) {
    // Each row starts on a fresh byte, so its bits are rounded up: 10 pixels of 1 bit take 2
    // bytes, and the 6 spare bits are never read.
    size_t row_bytes = (static_cast<size_t>(picture.width) * bit_depth + 7) / 8;
    int per_byte = 8 / bit_depth;
    uint8_t mask = static_cast<uint8_t>((1 << bit_depth) - 1);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = &rows[y * row_bytes];
        for (int x = 0; x < picture.width; ++x) {
            // At 2 bits a pixel, x = 5 is the second pixel of byte 1, so the shift is 8 - 2 * 2 =
            // 4. At 8 bits the shift is 0 and the mask 255, which makes this a plain copy.
            int shift = 8 - bit_depth * (x % per_byte + 1);
            picture.pixels[static_cast<size_t>(y) * picture.width + x] =
                static_cast<uint8_t>(row[x / per_byte] >> shift & mask);
        }
    }
}

}  // namespace

std::string decode_indexed_png(const std::string& png, IndexedPicture& picture) {
    Context context(spng_ctx_new(0), spng_ctx_free);
    if (!context) return "out of memory";
    spng_set_image_limits(context.get(), 4096, 4096);  // a title picture is small; refuse huge ones early
    // The context reads from the caller's bytes without copying them, so png has to outlive it;
    // here the context ends with the function.
    spng_set_png_buffer(context.get(), png.data(), png.size());
    spng_ihdr header{};
    if (int error = spng_get_ihdr(context.get(), &header))
        return std::string("not a readable PNG file (") + spng_strerror(error) + ")";
    picture.width = static_cast<int>(header.width);
    picture.height = static_cast<int>(header.height);
    // This has to come before the palette is asked for: a greyscale PNG has none, and its author
    // would be told of an unreadable palette instead of the wrong colour type.
    if (header.color_type != SPNG_COLOR_TYPE_INDEXED)
        return std::string("not indexed-colour: the PNG is ") + colour_type_name(header.color_type) +
               "; save it with a palette of at most 256 colours";
    spng_plte plte{};
    if (int error = spng_get_plte(context.get(), &plte))
        return std::string("its palette cannot be read (") + spng_strerror(error) + ")";
    // The picture may hold an earlier palette, and a shorter new one would leave its old colours
    // behind the last entry.
    picture.palette = {};
    picture.palette_size = static_cast<int>(plte.n_entries);
    for (uint32_t i = 0; i < plte.n_entries && i < 256; ++i)
        picture.palette[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue};
    // SPNG_FMT_PNG keeps the file's own layout, so a 4-bit picture arrives with two indices in a
    // byte and the size counts packed rows.
    size_t size = 0;
    if (int error = spng_decoded_image_size(context.get(), SPNG_FMT_PNG, &size))
        return std::string("its pixels cannot be read (") + spng_strerror(error) + ")";
    std::vector<uint8_t> rows(size);
    if (int error = spng_decode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG, 0))
        return std::string("its pixels cannot be read (") + spng_strerror(error) + ")";
    // The pixels are replaced only after everything else has succeeded. On an earlier refusal they
    // are still the old ones, while the size and perhaps the palette are already new.
    unpack_rows(rows, header.bit_depth, picture);
    return "";
}

namespace {

// Encodes the rows as set up in `header`; "" when libspng fails.
std::string encode_png(spng_ihdr header, const spng_plte* palette, const std::vector<uint8_t>& rows) {
    Context context(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!context) return "";
    // Without this option libspng expects a stream or file to write to, and there would be no
    // buffer to fetch below.
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // The header is a copy, so the depth is set here for both callers. Its fields left at zero
    // mean no interlacing and the standard compression and filter methods.
    header.bit_depth = 8;
    spng_set_ihdr(context.get(), &header);
    if (palette != nullptr) spng_set_plte(context.get(), const_cast<spng_plte*>(palette));
    // The rows must hold exactly one byte a pixel for indexed colour, or four for RGBA. Finalizing
    // writes the closing chunk, which the buffer needs before it is a whole PNG.
    if (spng_encode_image(context.get(), rows.data(), rows.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) return "";
    size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(context.get(), &length, &error);
    if (buffer == nullptr) return "";
    // libspng hands the buffer over to the caller, so it is copied into the string and then freed
    // here; the context would not do it.
    std::string png(static_cast<const char*>(buffer), length);
    std::free(buffer);
    return png;
}

}  // namespace

std::string encode_indexed_png(const IndexedPicture& picture) {
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(picture.width);
    header.height = static_cast<uint32_t>(picture.height);
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte plte{};
    plte.n_entries = static_cast<uint32_t>(picture.palette_size);
    // palette_size may be at most 256, the room in both arrays; it is not checked here.
    for (int i = 0; i < picture.palette_size; ++i)
        plte.entries[i] = {picture.palette[i][0], picture.palette[i][1], picture.palette[i][2], 0};
    return encode_png(header, &plte, picture.pixels);
}

std::string encode_rgba_png(int width, int height, const std::vector<uint8_t>& rgba) {
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    return encode_png(header, nullptr, rgba);
}

std::string decode_rgba_png(const std::string& png, int& width, int& height, std::vector<uint8_t>& rgba) {
    Context context(spng_ctx_new(0), spng_ctx_free);
    if (!context) return "out of memory";
    spng_set_image_limits(context.get(), 4096, 4096);
    spng_set_png_buffer(context.get(), png.data(), png.size());
    spng_ihdr header{};
    size_t size = 0;
    if (int error = spng_get_ihdr(context.get(), &header))
        return std::string("not a readable PNG file (") + spng_strerror(error) + ")";
    // RGBA8 makes libspng expand any colour type and depth to four bytes a pixel, so 240 by 70
    // needs 67200 bytes.
    if (int error = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size)) return spng_strerror(error);
    rgba.resize(size);
    if (int error = spng_decode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, 0))
        return spng_strerror(error);
    // Unlike in decode_indexed_png, the size is set only on success; after a failure the caller's
    // width and height are unchanged, though rgba may have been resized.
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    return "";
}
