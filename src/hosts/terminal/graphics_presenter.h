// How the terminal host shows the 320 by 200 graphics mode: the frame buffer
// through the colour table, scaled into a block of terminal cells.
#pragma once

#include "pc/pc.h"

#include <string>

namespace terminal {

// What the terminal answered when asked at start-up.
struct GraphicsCaps {
    bool sixel = false;        // device attributes list 4
    bool kitty_images = false; // answered the kitty graphics query
    bool true_colour = false;
    bool utf8 = true;
};

// The bytes that paint the frame into the `columns` by `rows` cells whose top
// left cell is at (left, top) (from 1), keeping the 4:3 shape of the VGA
// screen inside that block. Never sends a control byte that came from data.
std::string render_graphics(const pc::Display& display, int left, int top, int columns, int rows,
                            const GraphicsCaps& caps);

}  // namespace terminal
