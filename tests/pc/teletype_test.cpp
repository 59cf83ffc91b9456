// SPDX-License-Identifier: GPL-2.0-or-later
// The teletype's writing rules: bytes written at a cursor, the cells and the
// cursor they leave.
#include "pc/teletype.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds bytes to the two output functions and compares the cells and the cursor they leave in
// pc::display(). The first test runs a table in text mode: refill the screen, place the cursor,
// write the bytes one by one, then check. The second covers graphics mode step by step and puts
// text mode back, because the display is shared between tests. FILL and WRITE differ, so a cell's
// colours alone tell whether it was written.
constexpr uint8_t FILL = 0x4F;   // what every cell holds before a case
constexpr uint8_t WRITE = 0x1E;  // what a case writes in, unless it keeps

// Column comes before row here, while the display's text is indexed by row first.
struct CellAt {
    int column, row;
    uint8_t character, attribute;
};

// Only the cells listed are compared, at their places after the last byte, so a glyph that
// scrolled is listed one row higher than it was written.
struct Case {
    const char* name;
    bool console_device;  // else the BIOS teletype
    int attribute;
    int column, row;  // where the cursor starts
    std::string bytes;
    std::vector<CellAt> cells;
    int cursor_column, cursor_row;
};

// Each row starts with its letter, 'A' on the first, so that a scroll shows.
void fill_screen() {
    pc::set_video_mode(pc::VIDEO_MODE_TEXT);
    for (int row = 0; row < pc::TEXT_ROWS; ++row)
        for (int column = 0; column < pc::TEXT_COLUMNS; ++column)
            pc::display().text[row][column] = pc::Cell{static_cast<uint8_t>(column == 0 ? 'A' + row : '.'), FILL};
}

}  // namespace

TEST(Teletype, WritesBytesByTheRules) {
    headless::HeadlessHost host{headless::Script()};
    pc::install_host(&host);
    // The wrap comes right after the glyph, not with the next byte: 'z' at column 79 of row 24
    // scrolls at once, ends on row 23 and leaves the cursor at 0,24. Row 0 then shows 'B', the
    // letter of the old row 1. With KEEP_ATTRIBUTE the glyph takes its cell's colours, but the new
    // row has none to keep and gets DEFAULT_ATTRIBUTE. TAB moves only on the console device: from
    // column 3 it blanks 3 to 7, from 8 it blanks up to 15, and from 78 it ends at column 0 of the
    // next row.
    const Case cases[] = {
        {"glyph in the last column wraps", false, WRITE, 79, 0, "ab", {{79, 0, 'a', WRITE}, {0, 1, 'b', WRITE}}, 1, 1},
        {"wrap below the last row scrolls in the writing colours",
         false,
         WRITE,
         79,
         24,
         "z",
         {{0, 0, 'B', FILL}, {79, 23, 'z', WRITE}, {0, 24, ' ', WRITE}, {79, 24, ' ', WRITE}},
         0,
         24},
        {"kept colours scroll in light grey",
         false,
         pc::KEEP_ATTRIBUTE,
         79,
         24,
         "k",
         {{79, 23, 'k', FILL}, {0, 24, ' ', pc::DEFAULT_ATTRIBUTE}},
         0,
         24},
        {"LF moves down only", false, WRITE, 10, 4, "ab\ncd", {{12, 5, 'c', WRITE}, {10, 5, '.', FILL}}, 14, 5},
        {"LF on the last row scrolls", false, WRITE, 5, 24, "\n", {{0, 0, 'B', FILL}, {5, 24, ' ', WRITE}}, 5, 24},
        {"CR returns to column 0", false, WRITE, 0, 0, "over\rO", {{0, 0, 'O', WRITE}, {1, 0, 'v', WRITE}}, 1, 0},
        {"BS steps back", false, WRITE, 0, 2, "ab\bc", {{1, 2, 'c', WRITE}, {2, 2, '.', FILL}}, 2, 2},
        {"BS at column 0 stays", false, WRITE, 0, 3, "\bx", {{0, 3, 'x', WRITE}}, 1, 3},
        {"BEL writes nothing", false, WRITE, 0, 0, "a\ab", {{1, 0, 'b', WRITE}, {2, 0, '.', FILL}}, 2, 0},
        {"other controls are glyphs",
         false,
         WRITE,
         0,
         0,
         "\t\x1b[\x7f",
         {{0, 0, '\t', WRITE}, {1, 0, 0x1B, WRITE}, {2, 0, '[', WRITE}, {3, 0, 0x7F, WRITE}},
         4,
         0},
        {"TAB blanks to the next multiple of 8",
         true,
         WRITE,
         3,
         0,
         "\tx",
         {{3, 0, ' ', WRITE}, {7, 0, ' ', WRITE}, {8, 0, 'x', WRITE}},
         9,
         0},
        {"TAB on a multiple of 8 goes a whole stop", true, WRITE, 8, 0, "\t", {{15, 0, ' ', WRITE}}, 16, 0},
        {"TAB near column 79 wraps and stops at column 0",
         true,
         WRITE,
         78,
         2,
         "\tx",
         {{78, 2, ' ', WRITE}, {79, 2, ' ', WRITE}, {0, 3, 'x', WRITE}, {1, 3, '.', FILL}},
         1,
         3},
        {"the console device keeps the other rules",
         true,
         WRITE,
         0,
         0,
         "ab\b\a\r\nc",
         {{0, 0, 'a', WRITE}, {1, 0, 'b', WRITE}, {0, 1, 'c', WRITE}},
         1,
         1},
    };
    for (const Case& c : cases) {
        // A fresh screen for each case, or one case's scroll would shift the row letters of the
        // next.
        fill_screen();
        // Set after fill_screen, which changes the video mode and does not place the cursor
        // itself.
        pc::display().cursor_column = c.column;
        pc::display().cursor_row = c.row;
        for (char byte : c.bytes)
            (c.console_device ? pc::console_device_output : pc::teletype_output)(static_cast<uint8_t>(byte),
                                                                                 c.attribute);
        for (const CellAt& cell : c.cells) {
            EXPECT_EQ(pc::display().text[cell.row][cell.column], (pc::Cell{cell.character, cell.attribute}))
                << c.name << " at " << cell.column << "," << cell.row;
        }
        EXPECT_EQ(pc::display().cursor_column, c.cursor_column) << c.name;
        EXPECT_EQ(pc::display().cursor_row, c.cursor_row) << c.name;
    }
}

// In mode 0x13 a line holds 40 glyphs, drawn in the foreground colour, and
// the bottom line does not scroll.
TEST(Teletype, GraphicsModeWrapsAt40AndDoesNotScroll) {
    headless::HeadlessHost host{headless::Script()};
    pc::install_host(&host);
    pc::set_video_mode(pc::VIDEO_MODE_GRAPHICS);
    pc::display().cursor_column = 39;
    pc::display().cursor_row = 24;
    pc::teletype_output('a', WRITE);
    // Only the low four bits of the attribute are kept: 0x1E becomes 0x0E.
    EXPECT_EQ(pc::display().text[24][39], (pc::Cell{'a', WRITE & 0x0F}));
    EXPECT_EQ(pc::display().cursor_column, 0);
    // The glyph in the last cell wraps the column to 0, but the row stays at 24 and the 'a' stays
    // where it was drawn.
    EXPECT_EQ(pc::display().cursor_row, 24);
    pc::teletype_output('\n', WRITE);
    // A scroll would have carried the 'a' from row 24 up to this cell.
    EXPECT_EQ(pc::display().text[23][39].character, ' ');
    EXPECT_EQ(pc::display().cursor_row, 24);
    pc::set_video_mode(pc::VIDEO_MODE_TEXT);
}
