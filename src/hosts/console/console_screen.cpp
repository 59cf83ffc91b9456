// SPDX-License-Identifier: GPL-2.0-or-later
// Display memory to console cells, and what changed since the last write.
#include "hosts/console/console_screen.h"

#include "pc/code_page_437.h"

#include <algorithm>

namespace console {

namespace {

// The VGA text colours in the console's order (blue 1, green 2, red 4);
// brown is dark yellow with half its green.
constexpr Rgb VGA_COLOURS[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

constexpr char16_t UPPER_HALF_BLOCK = u'\u2580';
constexpr int BLOCK = pc::GRAPHICS_WIDTH / pc::TEXT_COLUMNS;  // 4 pixels a half cell

uint8_t eight_bit(uint8_t dac_level) { return static_cast<uint8_t>((dac_level & 0x3F) * 255 / 63); }

// The mean colour of the 4 by 4 pixels at (x, y).
Rgb block_colour(const pc::Display& display, int x, int y) {
    int sum[3] = {0, 0, 0};
    for (int dy = 0; dy < BLOCK; ++dy)
        for (int dx = 0; dx < BLOCK; ++dx) {
            const uint8_t* level = display.dac[display.frame[(y + dy) * pc::GRAPHICS_WIDTH + x + dx]];
            for (int c = 0; c < 3; ++c) sum[c] += eight_bit(level[c]);
        }
    constexpr int n = BLOCK * BLOCK;
    return {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n), static_cast<uint8_t>(sum[2] / n)};
}

}  // namespace

namespace {

bool blank(const pc::Cell& cell) { return cell.character == ' ' || cell.character == 0; }

// An 8 by 8 glyph drawn in the picture would be two cells of blocks, never
// legible; the character the program wrote is also kept in its text cell,
// so it shows as itself over the picture, in its colour through the DAC,
// the blanks between a row's words included.
void add_graphics_characters(const pc::Display& display, Screen& screen) {
    for (int row = 0; row < pc::TEXT_ROWS; ++row) {
        const pc::Cell* cells = display.text[row];
        int first = 0, last = pc::TEXT_COLUMNS - 1;
        while (first <= last && blank(cells[first])) ++first;
        while (last >= first && blank(cells[last])) --last;
        for (int column = first; column <= last; ++column) {
            const uint8_t* level = display.dac[cells[column].attribute];
            int colour = nearest_vga_colour({eight_bit(level[0]), eight_bit(level[1]), eight_bit(level[2])});
            screen[row][column] = {static_cast<char16_t>(pc::cp437_glyph(cells[column].character)),
                                   static_cast<uint16_t>(colour)};
        }
    }
}

}  // namespace

Rgb vga_colour(int index) { return VGA_COLOURS[index & 0x0F]; }

int nearest_vga_colour(Rgb colour) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        long dr = colour.red - VGA_COLOURS[i].red, dg = colour.green - VGA_COLOURS[i].green,
             db = colour.blue - VGA_COLOURS[i].blue;
        // Weighted as the eye weighs the three.
        long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

Screen text_screen(const pc::Display& display, bool pointer_visible, int pointer_x, int pointer_y) {
    Screen screen;
    for (int row = 0; row < pc::TEXT_ROWS; ++row)
        for (int column = 0; column < pc::TEXT_COLUMNS; ++column) {
            const pc::Cell& cell = display.text[row][column];
            screen[row][column] = {static_cast<char16_t>(pc::cp437_glyph(cell.character)),
                                   static_cast<uint16_t>(cell.attribute & 0x7F)};
        }
    if (pointer_visible) {
        int column = std::clamp(pointer_x / 8, 0, pc::TEXT_COLUMNS - 1);
        int row = std::clamp(pointer_y / 8, 0, pc::TEXT_ROWS - 1);
        uint16_t& attribute = screen[row][column].attribute;
        attribute = static_cast<uint16_t>((attribute & 0x77) ^ 0x77);
    }
    return screen;
}

Screen picture_screen(const pc::Display& display) {
    Screen screen;
    for (int row = 0; row < pc::TEXT_ROWS; ++row)
        for (int column = 0; column < pc::TEXT_COLUMNS; ++column) {
            int x = column * BLOCK, y = row * 2 * BLOCK;
            int upper = nearest_vga_colour(block_colour(display, x, y));
            int lower = nearest_vga_colour(block_colour(display, x, y + BLOCK));
            screen[row][column] = {UPPER_HALF_BLOCK, static_cast<uint16_t>(upper | lower << 4)};
        }
    add_graphics_characters(display, screen);
    return screen;
}

std::vector<Span> changed_spans(const Screen& shown, const Screen& next) {
    std::vector<Span> spans;
    for (int row = 0; row < pc::TEXT_ROWS; ++row) {
        int first = -1, last = -1;
        for (int column = 0; column < pc::TEXT_COLUMNS; ++column) {
            if (shown[row][column] == next[row][column]) continue;
            if (first < 0) first = column;
            last = column;
        }
        if (first >= 0) spans.push_back({row, first, last});
    }
    return spans;
}

std::vector<std::string> wrapped_lines(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t at = 0, room = static_cast<size_t>(std::max(width, 1));
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at == text.size()) break;
        size_t end = std::min(at + room, text.size());
        size_t blank = end == text.size() ? end : text.rfind(' ', end);
        if (blank != std::string::npos && blank > at) end = blank;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

}  // namespace console
