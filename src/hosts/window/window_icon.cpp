// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/window_icon.h"

namespace window {

namespace {

// The menu's colours: the VGA's blue, light grey, red and yellow.
constexpr Pixel BLACK = rgb(0, 0, 0), BLUE = rgb(0, 0, 0xAA), GREY = rgb(0xAA, 0xAA, 0xAA),
                WHITE = rgb(0xFF, 0xFF, 0xFF), RED = rgb(0xAA, 0, 0), YELLOW = rgb(0xFF, 0xFF, 0x55);

constexpr IconRectangle RECTANGLES[] = {
    {0, 0, 32, 32, BLACK}, {2, 2, 28, 28, BLUE}, {5, 5, 22, 2, WHITE},   {5, 10, 16, 2, GREY},
    {5, 14, 19, 2, GREY},  {4, 18, 24, 4, RED},  {6, 19, 14, 2, YELLOW}, {5, 25, 12, 2, GREY},
};

// A grid line's pixel at `size`: the edges of neighbours meet, so that no
// gap or overlap opens at sizes that do not divide by 32.
int scaled(int units, int size) { return (units * size + ICON_GRID / 2) / ICON_GRID; }

}  // namespace

std::span<const IconRectangle> icon_rectangles() { return RECTANGLES; }

std::vector<Pixel> draw_icon(int size) {
    std::vector<Pixel> pixels(static_cast<size_t>(size) * size, BLACK);
    for (const IconRectangle& r : RECTANGLES)
        for (int y = scaled(r.y, size); y < scaled(r.y + r.height, size); ++y)
            for (int x = scaled(r.x, size); x < scaled(r.x + r.width, size); ++x)
                pixels[static_cast<size_t>(y) * size + x] = r.colour;
    return pixels;
}

}  // namespace window
