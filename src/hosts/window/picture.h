// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's picture, pixel for pixel: text mode as 720 by 400 pixels of
// 9 by 16 cells, mode 0x13 as 320 by 200 pixels through the colour table.
// Pure functions of display memory, so that tests can look at every pixel.
#pragma once

#include "pc/graphics_font.h"
#include "pc/pc.h"

#include <cstdint>

namespace window {

constexpr int CELL_WIDTH = 9;
constexpr int CELL_HEIGHT = 16;
constexpr int TEXT_WIDTH = pc::TEXT_COLUMNS * CELL_WIDTH;  // 720
constexpr int TEXT_HEIGHT = pc::TEXT_ROWS * CELL_HEIGHT;   // 400

// 0xAARRGGBB, alpha always 0xFF.
using Pixel = uint32_t;
constexpr Pixel rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | static_cast<Pixel>(red) << 16 | static_cast<Pixel>(green) << 8 | blue;
}

// The 16 colours of text mode, as the VGA's default colour table has them.
Pixel text_colour(int index);
// A colour table entry of 6-bit levels as 8-bit components (level * 255 / 63).
Pixel dac_colour(const uint8_t levels[3]);

// The VGA's blink clock runs at the frame rate (70 Hz): the cursor turns
// every 8 frames, blinking characters every 16.
constexpr uint64_t CURSOR_BLINK_MS = 114;
constexpr uint64_t CHARACTER_BLINK_MS = 229;

// What else than display memory decides the text picture.
struct TextLook {
    bool cursor_on = true;    // the cursor's blink phase
    bool blinking_on = true;  // blinking characters' phase: off shows only their background
    // The mouse driver's text pointer, as its default software cursor draws
    // it; -1 when it is not shown.
    int pointer_column = -1, pointer_row = -1;
};

// Bit 7 of the attribute blinks (the VGA's default), so the background has
// only the colours 0 to 7.
void draw_cell(const pc::TextFont& font, pc::Cell cell, bool blinking_on, Pixel* top_left, int stride);
void draw_text_screen(const pc::Display& display, const pc::TextFont& font, const TextLook& look, Pixel* pixels);
void draw_graphics_screen(const pc::Display& display, Pixel* pixels);

// The attribute of the cell under the pointer: screen mask 0x77FF, cursor
// mask 0x7700.
constexpr uint8_t pointer_attribute(uint8_t attribute) { return (attribute & 0x77) ^ 0x77; }

// Whether any cell blinks: only then does the picture change by itself.
bool any_blinking(const pc::Display& display);

// Where the picture goes in a window: the largest 4:3 area, centred, black
// bars elsewhere (both modes fill it, as on a monitor).
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};
Area picture_area(int window_width, int window_height);

// How the picture's pixels grow to its area. Sharp: each pixel repeated a
// whole number of times, to the smallest multiple that covers the area,
// then smoothed down to it, so that every pixel shows the same size and
// only its edges blend. Integer: whole multiples alone, black bars
// around (BRK2LNCH_SCALE=integer).
enum class Scaling { SHARP, INTEGER };
Scaling scaling_asked(const char* setting);

struct Steps {
    Area area;                        // where the picture goes
    int scaled_width, scaled_height;  // the whole multiple of the picture's size
    bool smoothed() const { return scaled_width != area.width || scaled_height != area.height; }
};
// For a picture of picture_width by picture_height pixels, shown 4:3.
Steps picture_steps(int window_width, int window_height, int picture_width, int picture_height, Scaling scaling);

// Each pixel of the picture as across by down pixels.
void repeat_pixels(const Pixel* picture, int width, int height, int across, int down, Pixel* repeated);

// The mouse driver's virtual position (640 by 200) of a point of the window;
// false when the point is outside the picture (the position is then clamped).
bool virtual_position(const Area& area, int x, int y, int16_t& virtual_x, int16_t& virtual_y);

}  // namespace window
