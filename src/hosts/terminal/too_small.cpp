// SPDX-License-Identifier: GPL-2.0-or-later
// A terminal too small for the screen.
#include "hosts/terminal/too_small.h"

#include "hosts/terminal/screen_renderer.h"

#include <algorithm>

namespace terminal {

namespace {

constexpr const char* NOTICE =
    "Please make this terminal at least 80 columns by 25 rows. Paused until then; keys typed now are ignored.";

}  // namespace

// Always starts by clearing, so zero rows give a blank terminal. A width of zero or less counts as
// one column, which keeps the wrapping below moving forward.
std::string too_small_notice(int columns, int rows) {
    std::string text = NOTICE;
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    size_t width = static_cast<size_t>(std::max(columns, 1));
    int row = 1;
    while (!text.empty() && row <= rows) {
        // The search starts at `width`, not one before it, because a space just past the edge
        // still leaves a full line: at 16 columns the space at index 16 gives "Please make this".
        size_t take = text.size() <= width ? text.size() : text.rfind(' ', width);
        // A word wider than the line is cut at the edge, so at least one character goes each time
        // and the loop ends.
        if (take == std::string::npos || take == 0) take = std::min(width, text.size());
        out += "\x1b[" + std::to_string(row++) + ";1H" + text.substr(0, take);
        text.erase(0, std::min(text.size(), take + (take < text.size() && text[take] == ' ' ? 1 : 0)));
    }
    return out;
}

std::string plain_lines(const pc::Display& display, bool utf8) {
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    // In column 0 nothing of the cursor's row is before the cursor, so the row above is the last.
    int last_row = display.cursor_column > 0 ? display.cursor_row : display.cursor_row - 1;
    for (int row = 0; row <= last_row; ++row) {
        std::string line;
        int end = row == display.cursor_row ? display.cursor_column : pc::TEXT_COLUMNS;
        for (int column = 0; column < end; ++column) line += glyph_bytes(display.text[row][column].character, utf8);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        if (row < display.cursor_row) out += "\r\n";
    }
    return out;
}

}  // namespace terminal
