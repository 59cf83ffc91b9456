// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics frame as the pixel images terminals take: sixels and PNG.
// A fade changes only the colour table, so each image keeps its pixels
// encoded for the last frame and size, and a repaint with other colours
// costs only its palette.
#pragma once

#include "pc/pc.h"

#include <string>

namespace terminal {

// A sixel image of `width` by `height` terminal pixels, scaled from the frame
// by nearest pixel, from its DCS to its ST. The frame holds at most 256
// colours, so the colour table is the sixel palette: exact, nothing to
// quantize.
void append_sixel_image(std::string& out, const pc::Display& display, int width, int height);

// The frame as an indexed-colour PNG of 320 by 200, the colour table its
// palette.
std::string indexed_png(const pc::Display& display);

std::string base64(const std::string& bytes);

}  // namespace terminal
