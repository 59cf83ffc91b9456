// SPDX-License-Identifier: GPL-2.0-or-later
// The diffing renderer: display cells to the fewest terminal bytes it finds.
#include "hosts/terminal/screen_renderer.h"

#include "pc/code_page_437.h"

#include <algorithm>
#include <cstring>

namespace terminal {

namespace {

// Code page 437 in plain ASCII, for terminals whose locale is not UTF-8:
// box drawing becomes + - | =, blocks #, letters lose their accents, and
// the infinity sign, a marker on the menu, is a star.
constexpr char ASCII_LOOKALIKES[] =
    " oO****.#o#mfdd*"
    "><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd*fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof ASCII_LOOKALIKES == 257, "one look-alike per code");

constexpr uint32_t VGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The pen's colour number for the terminal's default colour.
constexpr int DEFAULT_COLOUR = -1;

// VGA colour numbers run blue, green, red; ANSI ones red, green, blue.
constexpr int ANSI_OF_VGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool is_blank(uint8_t character) { return character == 0x00 || character == ' ' || character == 0xFF; }

int foreground_of(const pc::Cell& cell) { return cell.attribute & 0x0F; }
int background_of(const pc::Cell& cell) { return (cell.attribute >> 4) & 0x07; }  // bit 7 blinks; we never blink

// Whether two cells look the same: a blank shows only its background.
bool looks_same(const pc::Cell& a, const pc::Cell& b) {
    if (is_blank(a.character) && is_blank(b.character)) return background_of(a) == background_of(b);
    return a.character == b.character && (a.attribute & 0x7F) == (b.attribute & 0x7F);
}

std::string csi(int number, char final) {
    return "\x1b[" + (number == 1 ? std::string() : std::to_string(number)) + final;
}

}  // namespace

Frame compose_frame(const pc::Display& display, bool pointer_visible, int pointer_x, int pointer_y) {
    Frame frame;
    std::copy(&display.text[0][0], &display.text[0][0] + pc::TEXT_ROWS * pc::TEXT_COLUMNS, &frame.cells[0][0]);
    frame.cursor_column = std::clamp(display.cursor_column, 0, pc::TEXT_COLUMNS - 1);
    frame.cursor_row = std::clamp(display.cursor_row, 0, pc::TEXT_ROWS - 1);
    frame.cursor_visible = display.cursor_shape != pc::CURSOR_SHAPE_HIDDEN;
    if (pointer_visible) {
        int column = std::clamp(pointer_x / 8, 0, pc::TEXT_COLUMNS - 1);
        int row = std::clamp(pointer_y / 8, 0, pc::TEXT_ROWS - 1);
        // The driver's default screen and cursor masks, 0x77FF and 0x7700.
        uint8_t& attribute = frame.cells[row][column].attribute;
        attribute = static_cast<uint8_t>((attribute & 0x77) ^ 0x77);
    }
    return frame;
}

bool same_frame(const Frame& a, const Frame& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursor_column == b.cursor_column &&
           a.cursor_row == b.cursor_row && a.cursor_visible == b.cursor_visible;
}

std::string glyph_bytes(uint8_t character, bool utf8) {
    if (is_blank(character)) return " ";
    if (!utf8) return std::string(1, ASCII_LOOKALIKES[character]);
    return pc::cp437_to_utf8(character);
}

namespace {

// The VT100 line-drawing letter that shows a code page 437 character, or 0.
// Double and mixed lines have none of their own: the single ones stand in.
char vt100_letter(uint8_t character) {
    switch (character) {
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6: return 'l';  // top left
    case 0xBF:
    case 0xBB:
    case 0xB8:
    case 0xB7: return 'k';  // top right
    case 0xC0:
    case 0xC8:
    case 0xD4:
    case 0xD3: return 'm';  // bottom left
    case 0xD9:
    case 0xBC:
    case 0xBE:
    case 0xBD: return 'j';  // bottom right
    case 0xC4:
    case 0xCD: return 'q';
    case 0xB3:
    case 0xBA: return 'x';
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7: return 't';
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6: return 'u';
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2: return 'w';
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0: return 'v';
    case 0xC5:
    case 0xCE:
    case 0xD8:
    case 0xD7: return 'n';
    case 0xB1: return 'a';  // the checkerboard
    case 0xDB: return '0';  // the full block, where the terminal has it
    case 0x04: return '`';  // diamond
    case 0xF8: return 'f';  // degree
    case 0xF1: return 'g';  // plus or minus
    case 0xF2: return 'z';  // greater or equal
    case 0xF3: return 'y';  // less or equal
    case 0xE3: return '{';  // pi
    case 0x9C: return '}';  // pound
    case 0xF9:
    case 0xFA: return '~';  // bullet
    default: return 0;
    }
}

}  // namespace

Glyph glyph_for(uint8_t character, const Capabilities& caps) {
    if (caps.utf8 || is_blank(character)) return {glyph_bytes(character, caps.utf8), false};
    char letter = vt100_letter(character);
    char sent = letter != 0 && !caps.line_graphics.start.empty() ? caps.line_graphics.sent_for[letter] : 0;
    if (sent != 0) return {std::string(1, sent), true};
    return {glyph_bytes(character, false), false};
}

uint32_t vga_rgb(int colour) { return VGA_RGB[colour & 0x0F]; }

int palette_256_entry(uint32_t rgb) {
    int red = static_cast<int>(rgb >> 16), green = static_cast<int>((rgb >> 8) & 0xFF),
        blue = static_cast<int>(rgb & 0xFF);
    auto cube_step = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
    auto cube_level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
    auto distance = [&](int r, int g, int b) {
        return (red - r) * (red - r) + (green - g) * (green - g) + (blue - b) * (blue - b);
    };
    int r = cube_step(red), g = cube_step(green), b = cube_step(blue);
    int grey = std::clamp(((red + green + blue) / 3 - 3) / 10, 0, 23);
    int grey_level = 8 + 10 * grey;
    if (distance(grey_level, grey_level, grey_level) < distance(cube_level(r), cube_level(g), cube_level(b)))
        return 232 + grey;
    return 16 + 36 * r + 6 * g + b;
}

void ScreenRenderer::configure(const Capabilities& caps, int left, int top, int terminal_columns) {
    caps_ = caps;
    left_ = left;
    top_ = top;
    terminal_columns_ = terminal_columns;
    invalidate();
}

void ScreenRenderer::invalidate() {
    cleared_ = false;
    alternate_on_ = false;
    cursor_state_ = CursorState::Unknown;
}

void ScreenRenderer::show_plain_in_default_colours() {
    if (plain_in_default_colours_) return;
    plain_in_default_colours_ = true;
    for (auto& row : shown_)
        for (Shown& shown : row)
            if (shown_in_default_colours(shown.cell)) shown.known = false;
}

void ScreenRenderer::assume_shown(const Frame& frame) {
    for (int r = 0; r < pc::TEXT_ROWS; ++r)
        for (int c = 0; c < pc::TEXT_COLUMNS; ++c) shown_[r][c] = Shown{frame.cells[r][c], true};
    cleared_ = true;
    cursor_column_ = cursor_row_ = 0;
    pen_known_ = false;
    cursor_state_ = CursorState::Unknown;
}

std::string ScreenRenderer::render(const Frame& frame) {
    out_.clear();
    if (!cleared_) {
        // The alternate set's designation, which a program may have changed.
        if (!caps_.utf8) out_ += caps_.line_graphics.enable;
        out_ += "\x1b[0m\x1b[H\x1b[2J";
        pen_known_ = true;
        pen_foreground_ = pen_background_ = DEFAULT_COLOUR;
        cursor_column_ = cursor_row_ = 1;
        for (auto& row : shown_)
            for (Shown& cell : row) cell.known = false;
        cleared_ = true;
    }
    for (int row = 0; row < pc::TEXT_ROWS; ++row) write_row(frame, row);
    // Whatever follows a frame (a query, the shell's prompt) is plain text.
    if (alternate_on_) out_ += caps_.line_graphics.end;
    alternate_on_ = false;
    if (frame.cursor_visible) {
        move_to(frame, frame.cursor_row, frame.cursor_column);
        if (cursor_state_ != CursorState::Visible) out_ += "\x1b[?25h";
        cursor_state_ = CursorState::Visible;
    } else {
        if (cursor_state_ != CursorState::Hidden) out_ += "\x1b[?25l";
        cursor_state_ = CursorState::Hidden;
    }
    return out_;
}

bool ScreenRenderer::changed(const Frame& frame, int row, int column) const {
    const Shown& shown = shown_[row][column];
    return !shown.known || !looks_same(shown.cell, frame.cells[row][column]);
}

// Each changed cell starts a stretch of cells that look the same, as far as
// the last changed one among them.
void ScreenRenderer::write_row(const Frame& frame, int row) {
    int column = 0;
    while (column < pc::TEXT_COLUMNS) {
        if (!changed(frame, row, column)) {
            ++column;
            continue;
        }
        const pc::Cell& want = frame.cells[row][column];
        int length = 1;
        for (int c = column + 1; c < pc::TEXT_COLUMNS && looks_same(frame.cells[row][c], want); ++c)
            if (changed(frame, row, c)) length = c - column + 1;
        move_to(frame, row, column);
        write_stretch(frame, row, column, length);
        column += length;
    }
}

// A stretch goes out cell by cell, or as one cell and a repeat (REP), or as
// one erase (ECH) for blanks, whichever is shortest.
void ScreenRenderer::write_stretch(const Frame& frame, int row, int column, int length) {
    const pc::Cell& want = frame.cells[row][column];
    Glyph shown = glyph_for(want.character, caps_);
    const std::string& glyph = shown.bytes;
    size_t plain_cost = glyph.size() * static_cast<size_t>(length);
    // libvterm, for one, wraps the next character early after a repeat that
    // ends one column short of the margin: no repeat ends there. tmux repeats
    // only ASCII characters (a box-drawing run would vanish), so no others
    // are repeated anywhere.
    int last_column = left_ + column + length - 1;
    bool can_repeat = caps_.repeat_character && length > 1 && glyph.size() == 1 && !shown.alternate &&
                      last_column != terminal_columns_ - 1;
    std::string repeat = can_repeat ? csi(length - 1, 'b') : std::string();
    std::string erase =
        caps_.erase_characters && is_blank(want.character) && length > 1 ? csi(length, 'X') : std::string();
    bool more_after = false;
    for (int c = column + length; c < pc::TEXT_COLUMNS && !more_after; ++c) more_after = changed(frame, row, c);
    size_t repeat_cost = repeat.empty() ? SIZE_MAX : glyph.size() + repeat.size();
    size_t erase_cost = erase.empty() ? SIZE_MAX : erase.size() + (more_after ? 4 : 0);  // and a move past it
    set_colours(want);
    if (erase_cost < plain_cost && erase_cost <= repeat_cost) {
        out_ += erase;  // the cursor stays where it is
        for (int c = column; c < column + length; ++c) shown_[row][c] = Shown{frame.cells[row][c], true};
    } else if (repeat_cost < plain_cost) {
        put_cell(want, row, column);
        out_ += repeat;
        for (int c = column + 1; c < column + length; ++c) shown_[row][c] = Shown{frame.cells[row][c], true};
        if (cursor_column_ != 0) cursor_column_ += length - 1;
        if (last_column >= terminal_columns_) cursor_column_ = cursor_row_ = 0;
    } else {
        for (int c = column; c < column + length; ++c) put_cell(frame.cells[row][c], row, c);
    }
}

void ScreenRenderer::put_glyph(const Glyph& glyph) {
    // A blank is a blank in either set.
    if (glyph.alternate != alternate_on_ && glyph.bytes != " ") {
        out_ += glyph.alternate ? caps_.line_graphics.start : caps_.line_graphics.end;
        alternate_on_ = glyph.alternate;
    }
    out_ += glyph.bytes;
}

void ScreenRenderer::put_cell(const pc::Cell& cell, int row, int column) {
    set_colours(cell);
    put_glyph(glyph_for(cell.character, caps_));
    shown_[row][column] = Shown{cell, true};
    // In the terminal's last column the cursor waits to wrap, and terminals
    // disagree about where it then is.
    if (left_ + column >= terminal_columns_ || cursor_column_ == 0) {
        cursor_column_ = cursor_row_ = 0;
    } else {
        ++cursor_column_;
    }
}

bool ScreenRenderer::can_write_with_pen(const pc::Cell& cell) const {
    if (!pen_known_ || pen_background_ != shown_background(cell)) return false;
    return is_blank(cell.character) || pen_foreground_ == shown_foreground(cell);
}

bool ScreenRenderer::shown_in_default_colours(const pc::Cell& cell) const {
    return plain_in_default_colours_ && background_of(cell) == 0 &&
           (is_blank(cell.character) || foreground_of(cell) == 7);
}

int ScreenRenderer::shown_foreground(const pc::Cell& cell) const {
    return shown_in_default_colours(cell) ? DEFAULT_COLOUR : foreground_of(cell);
}

int ScreenRenderer::shown_background(const pc::Cell& cell) const {
    return shown_in_default_colours(cell) ? DEFAULT_COLOUR : background_of(cell);
}

std::string ScreenRenderer::colour_parameter(int colour, bool background) const {
    if (colour == DEFAULT_COLOUR) return background ? "49" : "39";
    switch (caps_.colours) {
    case ColourMode::TrueColour: {
        uint32_t rgb = vga_rgb(colour);
        return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb >> 16) + ";" +
               std::to_string((rgb >> 8) & 0xFF) + ";" + std::to_string(rgb & 0xFF);
    }
    case ColourMode::Palette256:
        return std::string(background ? "48;5;" : "38;5;") + std::to_string(palette_256_entry(vga_rgb(colour)));
    case ColourMode::Ansi16: break;
    }
    if (background) return std::to_string(40 + ANSI_OF_VGA[colour & 7]);
    return std::to_string((colour < 8 ? 30 : 90) + ANSI_OF_VGA[colour & 7]);
}

// Only what differs from the pen is sent; a blank needs no foreground.
void ScreenRenderer::set_colours(const pc::Cell& cell) {
    int foreground = shown_foreground(cell), background = shown_background(cell);
    bool need_foreground = !is_blank(cell.character) && (!pen_known_ || pen_foreground_ != foreground);
    bool need_background = !pen_known_ || pen_background_ != background;
    if (!need_foreground && !need_background) return;
    std::string parameters;
    if (!pen_known_) {
        parameters = "0";  // also ends bold, underline and the like left by others
        pen_foreground_ = pen_background_ = DEFAULT_COLOUR;
        need_foreground = need_foreground && foreground != DEFAULT_COLOUR;
        need_background = background != DEFAULT_COLOUR;
    }
    if (need_foreground) {
        if (!parameters.empty()) parameters += ';';
        parameters += colour_parameter(foreground, false);
        pen_foreground_ = foreground;
    }
    if (need_background) {
        if (!parameters.empty()) parameters += ';';
        parameters += colour_parameter(background, true);
        pen_background_ = background;
    }
    pen_known_ = true;
    out_ += "\x1b[" + parameters + "m";
}

// The cheapest of: absolute move, relative moves, carriage return and line
// feeds, or rewriting the cells in between with the pen as it is.
void ScreenRenderer::move_to(const Frame& frame, int row, int column) {
    int to_row = top_ + row, to_column = left_ + column;
    if (cursor_row_ == to_row && cursor_column_ == to_column) return;
    std::string best = to_column == 1 ? (to_row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(to_row) + "H")
                                      : "\x1b[" + std::to_string(to_row) + ";" + std::to_string(to_column) + "H";
    auto consider = [&](const std::string& candidate) {
        if (candidate.size() < best.size()) best = candidate;
    };
    if (cursor_row_ != 0) {
        int dy = to_row - cursor_row_, dx = to_column - cursor_column_;
        std::string vertical = dy == 0 ? "" : dy > 0 ? csi(dy, 'B') : csi(-dy, 'A');
        std::string horizontal = dx == 0 ? "" : to_column == 1 ? "\r" : dx > 0 ? csi(dx, 'C') : csi(-dx, 'D');
        if (dx != 0) {
            std::string absolute = "\x1b[" + std::to_string(to_column) + "G";
            if (absolute.size() < horizontal.size()) horizontal = absolute;
        }
        consider(vertical + horizontal);
        if (dy > 0 && dy <= 2) {
            std::string lines = "\r" + std::string(static_cast<size_t>(dy), '\n');
            consider(lines + (to_column == 1 ? "" : csi(to_column - 1, 'C')));
        }
        if (dy == 0 && dx > 0) {
            std::string rewrite;
            bool possible = true;
            for (int c = column - dx; c < column && possible; ++c) {
                const pc::Cell& cell = frame.cells[row][c];
                Glyph glyph = glyph_for(cell.character, caps_);
                possible = can_write_with_pen(cell) && glyph.alternate == alternate_on_;
                rewrite += glyph.bytes;
            }
            if (possible) consider(rewrite);
        }
    }
    out_ += best;
    cursor_row_ = to_row;
    cursor_column_ = to_column;
}

}  // namespace terminal
