// SPDX-License-Identifier: GPL-2.0-or-later
// Writing bytes onto the text screen at the cursor: the one set of rules the
// console and a host's program output share.
#pragma once

#include <cstdint>

namespace pc {

// An attribute below 0: the glyph keeps the cell's own colours, as standard
// output does; a line scrolled in is then light grey on black.
constexpr int KEEP_ATTRIBUTE = -1;

// Video BIOS teletype, interrupt 0x10 function 0x0E: BEL writes nothing, BS
// steps back within the line, CR returns to column 0, LF moves down only
// (the writer sends CR LF for a new line); every other byte, TAB too, is its
// code page 437 glyph. A glyph in the last column wraps to the next line;
// below the last row the text screen scrolls up, the new row blank in
// `attribute`. In graphics mode the glyph is drawn in the attribute's
// foreground (white when kept), 40 to a line, and the screen does not scroll.
// Callers bump the display's generation when done.
void teletype_output(uint8_t byte, int attribute);

// DOS's console device: as teletype_output, except that TAB writes blanks to
// the next column that is a multiple of 8.
void console_device_output(uint8_t byte, int attribute);

}  // namespace pc
