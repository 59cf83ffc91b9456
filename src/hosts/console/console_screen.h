// SPDX-License-Identifier: GPL-2.0-or-later
// What the console shows, as plain cells: a UTF-16 glyph and the console's
// attribute word, which for the low byte is the VGA text attribute itself
// (blue 1, green 2, red 4, intensity 8, the background in the high nibble).
// The host writes only the rows' changed spans with WriteConsoleOutputW.
#pragma once

#include "pc/pc.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace console {

struct ConsoleCell {
    char16_t glyph = u' ';
    uint16_t attribute = pc::DEFAULT_ATTRIBUTE;
    bool operator==(const ConsoleCell&) const = default;
};

using Screen = std::array<std::array<ConsoleCell, pc::TEXT_COLUMNS>, pc::TEXT_ROWS>;

// The console's 16 colours, as 8-bit red, green and blue: the VGA's own.
struct Rgb {
    uint8_t red, green, blue;
};
Rgb vga_colour(int index);

// The text screen, with the DOS text pointer (the cell's colours inverted,
// as the driver's default masks do) where the pointer is shown.
// Bit 7 of an attribute is blink on the VGA; the console has no blink and
// would show it as a bright background, so it is dropped, as the terminal
// host drops it.
Screen text_screen(const pc::Display& display, bool pointer_visible, int pointer_x, int pointer_y);

// The mode 0x13 picture in half-block cells: each cell shows two picture
// rows of 4 by 4 pixels each, averaged through the DAC and matched to the
// nearest of the 16 colours, upper half in the foreground, lower half in the
// background. The DAC is read each time, so a fade steps the cells with it.
// Characters written in graphics mode show as text cells over the picture.
Screen picture_screen(const pc::Display& display);
int nearest_vga_colour(Rgb colour);

// `text` broken into lines of at most `width` characters, at blanks where
// it can be (a word longer than a line is cut).
std::vector<std::string> wrapped_lines(const std::string& text, int width);

// A run of changed cells in one row, columns [first, last].
struct Span {
    int row, first, last;
};
// The spans where `next` differs from `shown`, one at most per row.
std::vector<Span> changed_spans(const Screen& shown, const Screen& next);

}  // namespace console
