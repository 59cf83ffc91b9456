// SPDX-License-Identifier: GPL-2.0-or-later
// The teletype over display memory.
#include "pc/teletype.h"

#include "pc/pc.h"

#include <cstring>

namespace pc {

namespace {

// Bytes reach the screen in two layers. console_device_output expands TAB and passes everything
// else to teletype_output, which acts on the cursor controls itself and hands the other bytes to
// put_glyph. Both layers work on the one shared Display, so the cursor left by one byte decides
// where the next one lands. A negative attribute travels down unchanged and turns into a real
// colour only where a glyph is drawn in graphics mode or a line feed may bring in a blank row.
constexpr int TAB_WIDTH = 8;
constexpr int GRAPHICS_COLUMNS = GRAPHICS_WIDTH / 8;  // 8 by 8 character cells
constexpr uint8_t GRAPHICS_KEPT_COLOUR = 15;

int columns_in_mode() { return display().video_mode == VIDEO_MODE_GRAPHICS ? GRAPHICS_COLUMNS : TEXT_COLUMNS; }

void scroll_up(uint8_t attribute) {
    Display& d = display();
    // The two ranges overlap, so this has to be memmove: 24 rows of 80 cells each move up one row.
    std::memmove(&d.text[0][0], &d.text[1][0], sizeof(Cell) * TEXT_COLUMNS * (TEXT_ROWS - 1));
    for (Cell& cell : d.text[TEXT_ROWS - 1]) cell = Cell{' ', attribute};
}

void line_feed(uint8_t attribute) {
    Display& d = display();
    if (d.cursor_row < TEXT_ROWS - 1)
        ++d.cursor_row;
    else if (d.video_mode == VIDEO_MODE_TEXT)
        scroll_up(attribute);
}

void put_glyph(uint8_t character, int attribute) {
    Display& d = display();
    if (d.video_mode == VIDEO_MODE_GRAPHICS) {
        draw_graphics_character(character,
                                attribute < 0 ? GRAPHICS_KEPT_COLOUR : static_cast<uint8_t>(attribute & 0x0F));
    } else {
        Cell& cell = d.text[d.cursor_row][d.cursor_column];
        cell.character = character;
        if (attribute >= 0) cell.attribute = static_cast<uint8_t>(attribute);
    }
    // Wrapping happens as soon as the last column is filled, so the column stays a valid index: 79
    // becomes 80, then 0 on the next row.
    if (++d.cursor_column == columns_in_mode()) {
        d.cursor_column = 0;
        line_feed(attribute < 0 ? DEFAULT_ATTRIBUTE : static_cast<uint8_t>(attribute));
    }
}

}  // namespace

void teletype_output(uint8_t byte, int attribute) {
    Display& d = display();
    switch (byte) {
    case '\a': break;
    case '\b':
        if (d.cursor_column > 0) --d.cursor_column;
        break;
    case '\r': d.cursor_column = 0; break;
    case '\n': line_feed(attribute < 0 ? DEFAULT_ATTRIBUTE : static_cast<uint8_t>(attribute)); break;
    default: put_glyph(byte, attribute); break;
    }
}

void console_device_output(uint8_t byte, int attribute) {
    if (byte != '\t') {
        teletype_output(byte, attribute);
        return;
    }
    // At least one blank is written, so a TAB at column 8 goes on to 16. From column 77 the third
    // blank wraps to column 0, which also ends the loop.
    do put_glyph(' ', attribute);
    while (display().cursor_column % TAB_WIDTH != 0);
}

}  // namespace pc
