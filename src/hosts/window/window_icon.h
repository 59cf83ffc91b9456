// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's icon: a text-mode menu, its chosen line in red, on a black
// square. A table of rectangles on a 32 by 32 grid, so that every size (the
// window's, the installed PNGs, the SVG) is the same picture.
#pragma once

#include "hosts/window/picture.h"

#include <span>
#include <vector>

namespace window {

constexpr int ICON_GRID = 32;
// The window's own icon, in pixels across and down.
constexpr int WINDOW_ICON_SIZE = 64;

struct IconRectangle {
    int x, y, width, height;  // in grid units
    Pixel colour;
};

// Back to front.
std::span<const IconRectangle> icon_rectangles();

// The icon at `size` by `size` pixels, top row first.
std::vector<Pixel> draw_icon(int size);

}  // namespace window
