// SPDX-License-Identifier: GPL-2.0-or-later
// Reading Linux console fonts (PSF 1 and 2) into the code page 437 order of
// the VGA's character generator, 8 pixels wide and 8 or 16 high.
#include "pc/graphics_font.h"

#include "pc/code_page_437.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace pc {

namespace {

constexpr uint8_t PSF1_MAGIC[2] = {0x36, 0x04};
constexpr uint8_t PSF2_MAGIC[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t PSF1_MODE_512 = 0x01;
constexpr uint8_t PSF1_MODE_TABLE = 0x02 | 0x04;
constexpr uint32_t PSF2_HAS_TABLE = 0x01;
// A font file is small; anything larger is not one.
constexpr size_t FONT_FILE_LIMIT = 1 << 20;

GraphicsFont the_graphics_font;
bool graphics_font_looked_for = false;
TextFont the_text_font;
bool text_font_looked_for = false;

// The whole file, gzip'd or plain (zlib reads both).
bool read_whole_file(const std::string& path, std::vector<uint8_t>& bytes) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    uint8_t block[16384];
    int got;
    while ((got = gzread(file, block, sizeof block)) > 0 && bytes.size() <= FONT_FILE_LIMIT)
        bytes.insert(bytes.end(), block, block + got);
    bool ok = got == 0 && bytes.size() <= FONT_FILE_LIMIT;
    gzclose(file);
    return ok;
}

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Decodes one UTF-8 character of a PSF 2 table entry; 0 on a bad byte.
char32_t next_utf8(const std::vector<uint8_t>& b, size_t& at, size_t end) {
    uint8_t lead = b[at++];
    int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return 0;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more) {
        if (at >= end || (b[at] & 0xC0) != 0x80) return 0;
        c = c << 6 | (b[at++] & 0x3F);
    }
    return c;
}

struct PsfLayout {
    size_t glyphs_at = 0;
    size_t glyph_count = 0;
    size_t glyph_bytes = 0;
    size_t table_at = 0;  // 0: no Unicode table
    bool utf8_table = false;
};

// Only fonts 8 pixels wide and `height` high: one byte a row.
bool read_layout(const std::vector<uint8_t>& b, size_t height, PsfLayout& layout) {
    if (b.size() >= 4 && std::equal(PSF1_MAGIC, PSF1_MAGIC + 2, b.begin())) {
        layout.glyphs_at = 4;
        layout.glyph_count = b[2] & PSF1_MODE_512 ? 512 : 256;
        layout.glyph_bytes = b[3];
        if (b[3] != height) return false;
        if (b[2] & PSF1_MODE_TABLE) layout.table_at = 4 + layout.glyph_count * height;
    } else if (b.size() >= 32 && std::equal(PSF2_MAGIC, PSF2_MAGIC + 4, b.begin())) {
        layout.glyphs_at = u32_at(b, 8);
        layout.glyph_count = u32_at(b, 16);
        layout.glyph_bytes = u32_at(b, 20);
        if (u32_at(b, 24) != height || u32_at(b, 28) != 8 || layout.glyph_bytes != height) return false;
        if (u32_at(b, 12) & PSF2_HAS_TABLE) layout.table_at = layout.glyphs_at + layout.glyph_count * height;
        layout.utf8_table = true;
    } else {
        return false;
    }
    return layout.glyph_count <= 0x10000 && layout.glyphs_at + layout.glyph_count * height <= b.size();
}

// Unicode character to glyph number, from the table after the glyphs. Only
// single characters count; the sequences after a separator are skipped.
std::map<char32_t, size_t> read_unicode_table(const std::vector<uint8_t>& b, const PsfLayout& layout) {
    std::map<char32_t, size_t> glyph_of;
    size_t at = layout.table_at;
    for (size_t glyph = 0; glyph < layout.glyph_count && at < b.size(); ++glyph) {
        bool in_sequence = false;
        while (at < b.size()) {
            char32_t c;
            if (layout.utf8_table) {
                if (b[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (b[at] == 0xFE) {
                    ++at;
                    in_sequence = true;
                    continue;
                }
                c = next_utf8(b, at, b.size());
            } else {
                if (at + 1 >= b.size()) {
                    at = b.size();
                    break;
                }
                c = static_cast<char32_t>(b[at] | b[at + 1] << 8);
                at += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
            }
            if (!in_sequence && c != 0) glyph_of.emplace(c, glyph);
        }
    }
    return glyph_of;
}

std::vector<std::filesystem::path> font_candidates(const std::string& directory, int height) {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    std::string size_in_name = std::to_string(height);
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::string name = entry.path().filename().string();
        bool psf = name.ends_with(".psf") || name.ends_with(".psf.gz") || name.ends_with(".psfu.gz");
        // Only fonts of the height are of use; their names say so.
        if (psf && name.find(size_in_name) != std::string::npos) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

template <int Height>
bool read_font(const std::string& path, PcFont<Height>& font, int& glyphs_covered) {
    std::vector<uint8_t> bytes;
    PsfLayout layout;
    if (!read_whole_file(path, bytes) || !read_layout(bytes, Height, layout)) return false;
    std::map<char32_t, size_t> glyph_of;
    if (layout.table_at != 0) glyph_of = read_unicode_table(bytes, layout);
    font = PcFont<Height>{};
    font.path = path;
    font.unicode_table = layout.table_at != 0;
    glyphs_covered = 0;
    for (int character = 0; character < 256; ++character) {
        size_t glyph = static_cast<size_t>(character);
        if (layout.table_at != 0) {
            // Code 0 shows as a blank, as the space does.
            auto found = glyph_of.find(character == 0 ? U' ' : cp437_glyph(static_cast<uint8_t>(character)));
            if (found == glyph_of.end()) continue;
            glyph = found->second;
        }
        if (glyph >= layout.glyph_count) continue;
        std::copy_n(&bytes[layout.glyphs_at + glyph * Height], Height, font.glyphs[character]);
        ++glyphs_covered;
    }
    font.loaded = true;
    return true;
}

// Where the best font of each height is on Debian (console-setup-linux's
// Uni2 font covers 249 of code page 437, more than any other 8 by 8 one;
// console-data's default font all of it): looked at first, so that the
// other two hundred files are not all opened and inflated for a title.
const char* known_best_font(int height) { return height == 8 ? "Uni2-VGA8.psf.gz" : "default8x16.psf.gz"; }

// The known best font, where it is there; else the first font, in the order
// of the names, that covers the most of code page 437 by its Unicode table.
template <int Height>
bool load_font(const std::string& directory, PcFont<Height>& chosen) {
    chosen = PcFont<Height>{};
    int known_coverage = 0;
    std::string known = (std::filesystem::path(directory) / known_best_font(Height)).string();
    if (read_font(known, chosen, known_coverage) && chosen.unicode_table) return true;
    chosen = PcFont<Height>{};
    int best_coverage = 0;
    for (const auto& path : font_candidates(directory, Height)) {
        auto font = std::make_unique<PcFont<Height>>();
        int coverage = 0;
        if (!read_font(path.string(), *font, coverage) || !font->unicode_table || coverage <= best_coverage) continue;
        chosen = *font;
        best_coverage = coverage;
        if (coverage == 256) break;
    }
    return chosen.loaded;
}

}  // namespace

bool read_psf_font(const std::string& path, GraphicsFont& font, int& glyphs_covered) {
    return read_font(path, font, glyphs_covered);
}

bool read_psf_font(const std::string& path, TextFont& font, int& glyphs_covered) {
    return read_font(path, font, glyphs_covered);
}

bool load_graphics_font(const std::string& directory) {
    graphics_font_looked_for = true;
    return load_font(directory, the_graphics_font);
}

const GraphicsFont& graphics_font() {
    if (!graphics_font_looked_for) load_graphics_font(FONT_DIRECTORY);
    return the_graphics_font;
}

bool load_text_font(const std::string& directory) {
    text_font_looked_for = true;
    return load_font(directory, the_text_font);
}

const TextFont& text_font() {
    if (!text_font_looked_for) load_text_font(FONT_DIRECTORY);
    return the_text_font;
}

}  // namespace pc
