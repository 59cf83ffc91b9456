// SPDX-License-Identifier: GPL-2.0-or-later
// Text cells and graphics pixels as the VGA's character generator and colour
// table turn them into light.
#include "hosts/window/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace window {

namespace {

// The default colour table of text mode, in 6-bit levels: 0, 42 (0xAA) and
// 21 (0x55) added for the bright half; brown has its green halved.
constexpr uint8_t TEXT_LEVELS[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// The cursor's scan lines in a 16-line cell, as the BIOS sets them for mode 3.
constexpr int CURSOR_FIRST_LINE = 13;
constexpr int CURSOR_LAST_LINE = 14;

// The line-drawing codes, whose ninth column continues the eighth so that
// lines join across cells.
bool joins_next_cell(uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

}  // namespace

// Only the low four bits count, so any index stays inside the table.
Pixel text_colour(int index) { return dac_colour(TEXT_LEVELS[index & 0x0F]); }

Pixel dac_colour(const uint8_t levels[3]) {
    // Scales 0 to 63 onto 0 to 255 with both ends exact: 21 gives 85, 42 gives 170. The mask drops
    // bits above the six, which keeps the result within a byte.
    auto component = [](uint8_t level) { return static_cast<uint8_t>((level & 0x3F) * 255 / 63); };
    return rgb(component(levels[0]), component(levels[1]), component(levels[2]));
}

// `stride` counts pixels, not bytes, from one line to the next. Attribute bit 7 means blinking
// here, which leaves three bits for the background: 0x9E is colour 14 on colour 1, blinking. In
// the off phase the foreground takes the background's colour, so the glyph vanishes and the cell
// stays filled.
void draw_cell(const pc::TextFont& font, pc::Cell cell, bool blinking_on, Pixel* top_left, int stride) {
    Pixel background = text_colour((cell.attribute >> 4) & 0x07);
    bool hidden = (cell.attribute & 0x80) && !blinking_on;
    Pixel foreground = hidden ? background : text_colour(cell.attribute & 0x0F);
    bool ninth_repeats = joins_next_cell(cell.character);
    for (int y = 0; y < CELL_HEIGHT; ++y) {
        uint8_t bits = font.glyphs[cell.character][y];
        Pixel* row = top_left + y * stride;
        for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? foreground : background;
        // The font has eight bits a line. Bit 0 is the eighth column, and only the line-drawing
        // codes carry it into the ninth; other characters get a background gap there.
        row[8] = ninth_repeats && (bits & 0x01) ? foreground : background;
    }
}

// `pixels` must hold the whole text screen, TEXT_WIDTH to a line. The cursor is drawn after the
// cells, as it would otherwise be painted over.
void draw_text_screen(const pc::Display& display, const pc::TextFont& font, const TextLook& look, Pixel* pixels) {
    for (int row = 0; row < pc::TEXT_ROWS; ++row) {
        for (int column = 0; column < pc::TEXT_COLUMNS; ++column) {
            pc::Cell cell = display.text[row][column];
            // Changes the local copy of the cell only; the display keeps its attribute. A pointer
            // position outside the screen matches no cell and draws nothing.
            if (row == look.pointer_row && column == look.pointer_column)
                cell.attribute = pointer_attribute(cell.attribute);
            draw_cell(font, cell, look.blinking_on, pixels + row * CELL_HEIGHT * TEXT_WIDTH + column * CELL_WIDTH,
                      TEXT_WIDTH);
        }
    }
    int column = display.cursor_column, row = display.cursor_row;
    // Must be settled before the cursor's cell is read for its colour below, since the position
    // indexes the text array.
    bool on_screen = column >= 0 && column < pc::TEXT_COLUMNS && row >= 0 && row < pc::TEXT_ROWS;
    if (!look.cursor_on || display.cursor_shape == pc::CURSOR_SHAPE_HIDDEN || !on_screen) return;
    Pixel colour = text_colour(display.text[row][column].attribute & 0x0F);
    for (int line = CURSOR_FIRST_LINE; line <= CURSOR_LAST_LINE; ++line) {
        Pixel* start = pixels + (row * CELL_HEIGHT + line) * TEXT_WIDTH + column * CELL_WIDTH;
        std::fill(start, start + CELL_WIDTH, colour);
    }
}

void draw_graphics_screen(const pc::Display& display, Pixel* pixels) {
    Pixel colours[256];
    // The table is converted once for each picture, so each pixel costs only a lookup.
    for (int entry = 0; entry < 256; ++entry) colours[entry] = dac_colour(display.dac[entry]);
    for (int i = 0; i < pc::GRAPHICS_WIDTH * pc::GRAPHICS_HEIGHT; ++i) pixels[i] = colours[display.frame[i]];
}

// Goes by the attribute alone: a blank cell with bit 7 set counts too.
bool any_blinking(const pc::Display& display) {
    for (const auto& row : display.text)
        for (const pc::Cell& cell : row)
            if (cell.attribute & 0x80) return true;
    return false;
}

Area picture_area(int window_width, int window_height) {
    Area area;
    // The largest 4:3 area that fits, centred: a 1920 by 1080 window gives 1440 by 1080 at x 240,
    // and 800 by 800 gives 800 by 600 at y 100. The height comes from the width already rounded
    // down, so it can fall a line short of the window.
    area.width = std::min(window_width, window_height * 4 / 3);
    area.height = std::min(window_height, area.width * 3 / 4);
    area.x = (window_width - area.width) / 2;
    area.y = (window_height - area.height) / 2;
    return area;
}

// Null and unknown settings fall back to SHARP.
Scaling scaling_asked(const char* setting) {
    return setting != nullptr && std::strcmp(setting, "integer") == 0 ? Scaling::INTEGER : Scaling::SHARP;
}

namespace {

// The whole multiples, at most the window's, whose shape comes nearest 4:3;
// of equal shapes, the larger.
Steps integer_steps(int window_width, int window_height, int picture_width, int picture_height) {
    // At least one each way, even when the window is smaller than the picture; the area then
    // exceeds the window and its x or y goes negative.
    int most_across = std::max(1, window_width / picture_width),
        most_down = std::max(1, window_height / picture_height);
    // For a 320 by 200 picture this is 1.2, so 5 across and 6 down give exactly 4:3.
    double wanted = 3.0 * picture_width / (4.0 * picture_height);  // lines down for each column across
    int across = 1, down = 1;
    double best = HUGE_VAL;
    for (int x = most_across; x >= 1; --x)
        for (int y = most_down; y >= 1; --y) {
            // The logarithm makes too tall and too flat by the same factor equally bad. In a 1920
            // by 1080 window, 320 by 200 gets 4 across and 5 down (1.25 against 1.2), an area of
            // 1280 by 1000.
            double off = std::abs(std::log(static_cast<double>(y) / x / wanted));
            // Larger multiples are tried first, and the margin keeps rounding noise from letting a
            // smaller one of the same shape replace them.
            if (off < best - 1e-9) best = off, across = x, down = y;
        }
    Steps steps;
    steps.area.width = steps.scaled_width = across * picture_width;
    steps.area.height = steps.scaled_height = down * picture_height;
    steps.area.x = (window_width - steps.area.width) / 2;
    steps.area.y = (window_height - steps.area.height) / 2;
    return steps;
}

}  // namespace

Steps picture_steps(int window_width, int window_height, int picture_width, int picture_height, Scaling scaling) {
    if (scaling == Scaling::INTEGER) return integer_steps(window_width, window_height, picture_width, picture_height);
    Steps steps;
    steps.area = picture_area(window_width, window_height);
    // Rounds up to the next whole multiple of the picture, so that going from the scaled size to
    // the area never enlarges: for an area of 1440 by 1080, 320 by 200 is scaled to 1600 by 1200.
    auto covering = [](int area, int picture) { return std::max(1, (area + picture - 1) / picture) * picture; };
    steps.scaled_width = covering(steps.area.width, picture_width);
    steps.scaled_height = covering(steps.area.height, picture_height);
    return steps;
}

// `repeated` must hold width * across by height * down pixels and not overlap `picture`. Each line
// is widened once, then copied for the remaining `down - 1` lines.
void repeat_pixels(const Pixel* picture, int width, int height, int across, int down, Pixel* repeated) {
    size_t line = static_cast<size_t>(width) * across;
    for (int y = 0; y < height; ++y) {
        Pixel* first = repeated + static_cast<size_t>(y) * down * line;
        const Pixel* from = picture + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) std::fill_n(first + static_cast<size_t>(x) * across, across, from[x]);
        for (int copy = 1; copy < down; ++copy) std::copy_n(first, line, first + copy * line);
    }
}

// The outputs are set even when the result is false: a position outside goes to the nearest edge,
// and an empty area gives 0, 0.
bool virtual_position(const Area& area, int x, int y, int16_t& virtual_x, int16_t& virtual_y) {
    bool inside = area.width > 0 && area.height > 0 && x >= area.x && x < area.x + area.width && y >= area.y &&
                  y < area.y + area.height;
    // The grid is 640 by 200 whatever the area's size: with x 240 and width 1440, window column
    // 960 becomes 320, and the last column inside, 1679, becomes 639.
    int vx = area.width > 0 ? (x - area.x) * 640 / area.width : 0;
    int vy = area.height > 0 ? (y - area.y) * 200 / area.height : 0;
    virtual_x = static_cast<int16_t>(std::clamp(vx, 0, 639));
    virtual_y = static_cast<int16_t>(std::clamp(vy, 0, 199));
    return inside;
}

}  // namespace window
