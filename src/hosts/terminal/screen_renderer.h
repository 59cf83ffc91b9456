// SPDX-License-Identifier: GPL-2.0-or-later
// The text screen as terminal bytes. The renderer remembers what the terminal
// shows and sends only the cells that differ, with the cheapest cursor moves
// and colour changes it can find; a frame equal to the last costs nothing.
// Pure: it returns bytes and does no I/O.
#pragma once

#include "hosts/terminal/capabilities.h"
#include "pc/pc.h"

#include <cstdint>
#include <string>

namespace terminal {

// What the screen should show: display memory with the mouse pointer drawn in.
struct Frame {
    pc::Cell cells[pc::TEXT_ROWS][pc::TEXT_COLUMNS] = {};
    int cursor_column = 0;  // 0-based, in the 80 by 25 screen
    int cursor_row = 0;
    bool cursor_visible = false;
};

// The frame of the text display; the pointer, when shown, is drawn as the DOS
// software text cursor draws it: the character kept, the colours inverted.
Frame compose_frame(const pc::Display& display, bool pointer_visible, int pointer_x, int pointer_y);

// Cells and cursor alike.
bool same_frame(const Frame& a, const Frame& b);

// The glyph bytes of a code page 437 character: UTF-8, or an ASCII look-alike.
// Never a control byte.
std::string glyph_bytes(uint8_t character, bool utf8);

// What a cell's character goes out as: UTF-8; or, where the terminal shows
// no UTF-8, the line-drawing letter of the terminal's alternate character
// set (alternate: between its start and end) or an ASCII look-alike.
struct Glyph {
    std::string bytes;
    bool alternate = false;
};
Glyph glyph_for(uint8_t character, const Capabilities& caps);

// The 16 VGA colours as 0xRRGGBB.
uint32_t vga_rgb(int colour);

// The nearest of the 256-colour entries 16 to 255 (the 6 by 6 by 6 cube and
// the greys), whose RGB values, unlike those of 0 to 15, no theme changes.
int palette_256_entry(uint32_t rgb);

class ScreenRenderer {
public:
    // Where the 80 by 25 screen sits in the terminal (cells from 1). Forgets
    // what the terminal shows. Of the capabilities it uses the colours,
    // UTF-8, ECH and REP.
    void configure(const Capabilities& caps, int left, int top, int terminal_columns);
    // The terminal's contents are unknown: the next render clears the
    // terminal and paints every cell.
    void invalidate();
    // The terminal shows `frame` as far as the renderer can tell, but cursor
    // and colours are unknown (after another program had the terminal).
    void assume_shown(const Frame& frame);

    std::string render(const Frame& frame);

    // Light grey on black, the DOS screen's plain text, in the terminal's
    // own default colours from the next render on: for the screen the
    // launcher leaves to the shell, on a light terminal as on a dark one.
    void show_plain_in_default_colours();

    // Where the terminal's cursor is after the last render, 1-based
    // terminal cells; 0 when unknown.
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }

private:
    struct Shown {
        pc::Cell cell{0, 0};
        bool known = false;
    };
    enum class CursorState : uint8_t { Unknown, Hidden, Visible };

    bool changed(const Frame& frame, int row, int column) const;
    void write_row(const Frame& frame, int row);
    void write_stretch(const Frame& frame, int row, int column, int length);
    void move_to(const Frame& frame, int row, int column);
    void set_colours(const pc::Cell& cell);
    void put_cell(const pc::Cell& cell, int row, int column);
    void put_glyph(const Glyph& glyph);
    bool can_write_with_pen(const pc::Cell& cell) const;
    std::string colour_parameter(int colour, bool background) const;
    bool shown_in_default_colours(const pc::Cell& cell) const;
    int shown_foreground(const pc::Cell& cell) const;
    int shown_background(const pc::Cell& cell) const;

    Capabilities caps_;
    int left_ = 1, top_ = 1, terminal_columns_ = 80;
    bool cleared_ = false;  // false: the next render starts by clearing
    Shown shown_[pc::TEXT_ROWS][pc::TEXT_COLUMNS];
    int cursor_column_ = 0, cursor_row_ = 0;  // terminal cells, 0 = unknown
    bool plain_in_default_colours_ = false;
    int pen_foreground_ = -1, pen_background_ = -1;  // -1: the terminal's default
    bool pen_known_ = false;
    CursorState cursor_state_ = CursorState::Unknown;
    bool alternate_on_ = false;  // the terminal's alternate character set is in force
    std::string out_;
};

}  // namespace terminal
