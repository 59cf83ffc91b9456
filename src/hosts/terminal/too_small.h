// SPDX-License-Identifier: GPL-2.0-or-later
// What a terminal too small for the 80 by 25 screen gets: while the launcher
// runs, a notice that pauses it; at the end, the screen's text as plain lines.
// Pure: bytes only.
#pragma once

#include "pc/pc.h"

#include <string>

namespace terminal {

// The notice, wrapped at spaces to `columns` and cut at `rows`, on a cleared
// terminal.
std::string too_small_notice(int columns, int rows);

// Rows up to the display's cursor as plain lines from the top left.
std::string plain_lines(const pc::Display& display, bool utf8);

}  // namespace terminal
