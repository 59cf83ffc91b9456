// SPDX-License-Identifier: GPL-2.0-or-later
// Sixel and PNG encoding of the graphics frame, each with its pixels kept
// encoded while only the colour table changes.
#include "hosts/terminal/pixel_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace terminal {

namespace {

constexpr int WIDTH = pc::GRAPHICS_WIDTH;
constexpr int HEIGHT = pc::GRAPHICS_HEIGHT;

uint8_t eight_bit(uint8_t level) { return static_cast<uint8_t>((level & 0x3F) << 2 | (level & 0x3F) >> 4); }

bool same_pixels(const std::vector<uint8_t>& kept, const pc::Display& d) {
    return kept.size() == sizeof d.frame && std::equal(kept.begin(), kept.end(), d.frame);
}

void append_run(std::string& out, char sixel, int count) {
    if (count >= 4) {
        out += '!' + std::to_string(count) + sixel;
    } else {
        out.append(static_cast<size_t>(count), sixel);
    }
}

// Neighbouring output columns that show the same frame column: scaled up,
// a band is coded per frame column, not per output column.
struct Segment {
    int source_x = 0;
    int start = 0, count = 0;  // output columns
};

std::vector<Segment> segments_of(int width) {
    std::vector<Segment> segments;
    for (int x = 0; x < width; ++x) {
        int source_x = x * WIDTH / width;
        if (segments.empty() || segments.back().source_x != source_x) segments.push_back({source_x, x, 0});
        ++segments.back().count;
    }
    return segments;
}

// One band of six pixel rows in one colour, run-length coded, from its
// first segment to its last; the blank columns after the last are left out.
void append_band_colour(std::string& out, const uint8_t* bits, const std::vector<Segment>& segments, int first,
                        int last) {
    append_run(out, '?', segments[first].start);
    for (int k = first; k <= last;) {
        int end = k + 1, count = segments[k].count;
        while (end <= last && bits[end] == bits[k]) count += segments[end++].count;
        append_run(out, static_cast<char>('?' + bits[k]), count);
        k = end;
    }
}

// Six pixel rows from `band` on: each colour of the band in turn, its bits
// gathered in `bits` (256 rows, one entry per segment, left clear again
// after).
void append_sixel_band(std::string& out, const pc::Display& d, int band, int height,
                       const std::vector<Segment>& segments, std::vector<uint8_t>& bits) {
    std::vector<int> colours;
    bool in_band[256] = {};
    int first_k[256], last_k[256];
    int count = static_cast<int>(segments.size());
    for (int r = 0; r < 6 && band + r < height; ++r) {
        const uint8_t* row = &d.frame[(band + r) * HEIGHT / height * WIDTH];
        for (int k = 0; k < count; ++k) {
            uint8_t index = row[segments[k].source_x];
            if (!in_band[index]) {
                in_band[index] = true;
                colours.push_back(index);
                first_k[index] = last_k[index] = k;
            }
            first_k[index] = std::min(first_k[index], k);
            last_k[index] = std::max(last_k[index], k);
            bits[static_cast<size_t>(index) * count + k] |= static_cast<uint8_t>(1 << r);
        }
    }
    for (size_t c = 0; c < colours.size(); ++c) {
        uint8_t* colour_bits = &bits[static_cast<size_t>(colours[c]) * count];
        out += (c == 0 ? "#" : "$#") + std::to_string(colours[c]);
        int first = first_k[colours[c]], last = last_k[colours[c]];
        append_band_colour(out, colour_bits, segments, first, last);
        std::fill(colour_bits + first, colour_bits + last + 1, 0);
    }
}

// The pixels of the last frame and size encoded as sixel bands, and the
// colours they use.
struct SixelPixels {
    std::vector<uint8_t> frame;
    int width = 0, height = 0;
    std::vector<int> colours;
    std::string bands;
} sixel_pixels;

void encode_sixel_pixels(const pc::Display& d, int width, int height) {
    SixelPixels& s = sixel_pixels;
    s.frame.assign(d.frame, d.frame + sizeof d.frame);
    s.width = width, s.height = height;
    bool used[256] = {};
    for (uint8_t index : d.frame) used[index] = true;
    s.colours.clear();
    for (int index = 0; index < 256; ++index)
        if (used[index]) s.colours.push_back(index);
    std::vector<Segment> segments = segments_of(width);
    std::vector<uint8_t> bits(256 * segments.size());
    s.bands.clear();
    for (int band = 0; band < height; band += 6) {
        append_sixel_band(s.bands, d, band, height, segments, bits);
        if (band + 6 < height) s.bands += '-';
    }
}

void append_u32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

void append_png_chunk(std::string& out, const char* type, const std::string& data) {
    append_u32(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    append_u32(out, static_cast<uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// The last frame's pixels as a PNG IDAT chunk, and how many palette
// entries they need.
struct PngPixels {
    std::vector<uint8_t> frame;
    std::string idat;
    int palette_entries = 0;
} png_pixels;

void encode_png_pixels(const pc::Display& d) {
    PngPixels& p = png_pixels;
    p.frame.assign(d.frame, d.frame + sizeof d.frame);
    p.palette_entries = *std::max_element(d.frame, d.frame + sizeof d.frame) + 1;
    // Each row: filter type 0, then its palette indices.
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(WIDTH + 1) * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), d.frame + y * WIDTH, d.frame + (y + 1) * WIDTH);
    }
    uLongf size = compressBound(rows.size());
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, rows.data(), rows.size(), 6) != Z_OK) size = 0;
    packed.resize(size);
    p.idat.clear();
    append_png_chunk(p.idat, "IDAT", packed);
}

}  // namespace

void append_sixel_image(std::string& out, const pc::Display& d, int width, int height) {
    const SixelPixels& s = sixel_pixels;
    if (s.width != width || s.height != height || !same_pixels(s.frame, d)) encode_sixel_pixels(d, width, height);
    // P2 = 1: a pixel no colour sets keeps what the terminal had.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
    for (int index : s.colours) {
        auto percent = [&](int component) { return std::to_string((d.dac[index][component] * 100 + 31) / 63); };
        out += '#';
        out += std::to_string(index) + ";2;" + percent(0) + ";" + percent(1) + ";" + percent(2);
    }
    out += s.bands;
    out += "\x1b\\";
}

std::string indexed_png(const pc::Display& d) {
    if (!same_pixels(png_pixels.frame, d)) encode_png_pixels(d);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    append_u32(header, WIDTH);
    append_u32(header, HEIGHT);
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, indexed, deflate, no filter choice, no interlace
    append_png_chunk(png, "IHDR", header);
    std::string palette;
    for (int index = 0; index < png_pixels.palette_entries; ++index)
        for (int component = 0; component < 3; ++component)
            palette += static_cast<char>(eight_bit(d.dac[index][component]));
    append_png_chunk(png, "PLTE", palette);
    png += png_pixels.idat;
    append_png_chunk(png, "IEND", "");
    return png;
}

std::string base64(const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t size = bytes.size();
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        uint32_t n = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0) | (i + 2 < size ? data[i + 2] : 0);
        out += DIGITS[n >> 18 & 63];
        out += DIGITS[n >> 12 & 63];
        out += i + 1 < size ? DIGITS[n >> 6 & 63] : '=';
        out += i + 2 < size ? DIGITS[n & 63] : '=';
    }
    return out;
}

}  // namespace terminal
