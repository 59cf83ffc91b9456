// SPDX-License-Identifier: GPL-2.0-or-later
// The fonts of the VGA's character generator: the 8 by 8 font of
// graphics-mode character output, as the video BIOS has it in ROM, and the
// 8 by 16 font of text mode. Ours are Linux console fonts (PSF 1 or 2,
// gzip'd or not) read at run time, their glyphs put in code page 437 order
// through the font's Unicode table.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

template <int Height>
struct PcFont {
    bool loaded = false;
    // Row bytes of each code page 437 character, top row first, bit 7 the
    // leftmost pixel; all zero where the font has no such glyph.
    uint8_t glyphs[256][Height] = {};
    std::string path;  // the file it came from
    // Whether the font says which glyph is which character; one without is
    // taken to be in code page 437 order.
    bool unicode_table = false;
};
using GraphicsFont = PcFont<8>;
using TextFont = PcFont<16>;

// The font in use: loaded from FONT_DIRECTORY at the first call, unless
// load_graphics_font was called before.
const GraphicsFont& graphics_font();

// Where the font is looked for.
constexpr const char* FONT_DIRECTORY = "/usr/share/consolefonts";

// Load the best 8 by 8 font of `directory`: of the fonts with a Unicode
// table, the one that covers the most of code page 437 (one without a table
// may be in any code page's order). Returns whether one was found; without one, characters in
// graphics mode are kept only as text cells (see draw_graphics_character).
bool load_graphics_font(const std::string& directory);

// Read one font file into `font`; false when it is not an 8 pixels wide PSF
// font of the font's height.
bool read_psf_font(const std::string& path, GraphicsFont& font, int& glyphs_covered);
bool read_psf_font(const std::string& path, TextFont& font, int& glyphs_covered);

// The text-mode font, chosen as the graphics font is: loaded from
// FONT_DIRECTORY at the first call unless load_text_font was called before.
const TextFont& text_font();
bool load_text_font(const std::string& directory);

}  // namespace pc
