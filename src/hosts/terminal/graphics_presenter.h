// SPDX-License-Identifier: GPL-2.0-or-later
// How the terminal host shows the 320 by 200 graphics mode: the frame buffer
// through the colour table, scaled into a block of terminal cells.
#pragma once

#include "hosts/terminal/capabilities.h"
#include "pc/pc.h"

#include <string>

namespace terminal {

// Where the 4:3 picture lies inside a block of cells: centred, as large as
// fits. Pixel images keep the block's last row free, so that a terminal
// never scrolls when the image ends on the bottom row.
struct PictureCells {
    int left = 0, top = 0;  // offset inside the block, from 0
    int columns = 0, rows = 0;
};
PictureCells fit_picture(int columns, int rows, const Capabilities& caps, bool pixel_image);

// The bytes that paint the frame into the `columns` by `rows` cells whose top
// left cell is at (left, top) (from 1), keeping the 4:3 shape of the VGA
// screen inside that block. Never sends a control byte that came from data;
// ends with the colours reset.
//
// Text written in graphics mode (kept as text cells by the PC) is shown as
// terminal text at its place whenever the picture is drawn with symbols,
// which cannot show an 8 by 8 glyph legibly, or when no font drew it.
std::string render_graphics(const pc::Display& display, int left, int top, int columns, int rows,
                            const Capabilities& caps);

}  // namespace terminal
