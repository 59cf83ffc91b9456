// SPDX-License-Identifier: GPL-2.0-or-later
// Character output in graphics mode, as the video BIOS's teletype output does
// it in mode 0x13: the glyph drawn into the 8 by 8 cell at the cursor.
#include "pc/graphics_font.h"
#include "pc/pc.h"

namespace pc {

namespace {
constexpr int GLYPH_SIZE = 8;
constexpr int GRAPHICS_COLUMNS = GRAPHICS_WIDTH / GLYPH_SIZE;
}  // namespace

// The character is also kept as the text cell of its grid position (the
// attribute byte holding the colour): a host that cannot show the pixels
// legibly shows those cells as text, and they stay readable where no font
// was found.
void draw_graphics_character(uint8_t character, uint8_t colour) {
    Display& d = display();
    if (d.cursor_column < 0 || d.cursor_column >= GRAPHICS_COLUMNS || d.cursor_row < 0 || d.cursor_row >= TEXT_ROWS)
        return;
    d.text[d.cursor_row][d.cursor_column] = Cell{character, colour};
    const GraphicsFont& font = graphics_font();
    if (font.loaded) {
        uint8_t* top_left = &d.frame[d.cursor_row * GLYPH_SIZE * GRAPHICS_WIDTH + d.cursor_column * GLYPH_SIZE];
        for (int y = 0; y < GLYPH_SIZE; ++y) {
            uint8_t bits = font.glyphs[character][y];
            for (int x = 0; x < GLYPH_SIZE; ++x) top_left[y * GRAPHICS_WIDTH + x] = (bits & (0x80 >> x)) ? colour : 0;
        }
    }
    display_changed();
}

}  // namespace pc
