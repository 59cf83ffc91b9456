// SPDX-License-Identifier: GPL-2.0-or-later
// The console's writing rules, cell copies and key reads, in process on the
// headless host.
#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the console functions against the emulated PC within the test process and checks the cells,
// cursor, keys and clock they leave behind. Display and keyboard buffer are globals that outlive a
// test, so the constructor installs a host of its own and then resets mode, keys and colours
// before the test body runs. KeyReadTest reuses this setup and only hands in a script of keys.
class ConsoleTest : public ::testing::Test {
protected:
    explicit ConsoleTest(headless::Script script = {}) : host_(std::move(script)) {
        // This must come before set_video_mode, which calls into the current host and aborts when
        // there is none.
        pc::install_host(&host_);
        pc::set_video_mode(pc::VIDEO_MODE_TEXT);
        pc::keyboard_buffer_clear();
        while (key_waiting()) read_key();  // a second code left over from another test
        set_text_background(0);
        set_text_colour(7);
    }
    // Takes 1-based column and row, as goto_cell does, while display memory is 0-based with the
    // row first: cell(80, 1) is text[0][79].
    const pc::Cell& cell(int column, int row) { return pc::display().text[row - 1][column - 1]; }
    headless::HeadlessHost host_;
};

TEST_F(ConsoleTest, WrapsAfterColumn80AndScrollsBelowRow25InTheCurrentColours) {
    goto_cell(80, 1);
    console_printf("ab");
    EXPECT_EQ(cell(80, 1).character, 'a');
    EXPECT_EQ(cell(1, 2).character, 'b');
    EXPECT_EQ(cursor_column(), 2);
    EXPECT_EQ(cursor_row(), 2);

    goto_cell(1, 2);
    console_printf("row two");
    set_text_background(1);
    set_text_colour(14);
    goto_cell(80, 25);
    // Filling the last cell scrolls at once, so "row two" moves from row 2 to row 1 and the z from
    // row 25 to row 24. The new bottom row takes the current colours: background 1 and foreground
    // 14 make 0x1E.
    console_printf("z");  // the last cell: the cursor wraps below the screen, which scrolls
    EXPECT_EQ(cell(1, 1).character, 'r');
    EXPECT_EQ(cell(80, 24).character, 'z');
    EXPECT_EQ(cell(1, 25).character, ' ');
    EXPECT_EQ(cell(1, 25).attribute, 0x1E);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(cursor_row(), 25);
}

TEST_F(ConsoleTest, CarriageReturnAndLineFeedMoveTheCursorOnly) {
    goto_cell(10, 5);
    // After "ab" the cursor is at column 12, and the bare LF keeps it there for the c. CR LF then
    // puts the e at column 1 of row 7.
    console_printf("ab\ncd\r\ne");
    EXPECT_EQ(cell(10, 5).character, 'a');
    EXPECT_EQ(cell(12, 6).character, 'c');  // LF keeps the column
    EXPECT_EQ(cell(1, 7).character, 'e');
    EXPECT_EQ(cell(12, 5).character, ' ');
}

TEST_F(ConsoleTest, ControlBytesOtherThanBellBackspaceLineFeedAndReturnShowTheirGlyphs) {
    goto_cell(1, 1);
    for (int byte = 1; byte < 0x20; ++byte) {
        if (byte == '\a' || byte == '\b' || byte == '\n' || byte == '\r') continue;
        console_printf("%c", byte);
    }
    std::vector<int> shown;
    // Bytes 1 to 31 less the four skipped ones leave 27 glyphs. TAB is among them, so
    // console_printf must not expand it to blanks.
    for (int column = 1; column <= 27; ++column) shown.push_back(cell(column, 1).character);
    std::vector<int> expected;
    for (int byte = 1; byte < 0x20; ++byte)
        if (byte != '\a' && byte != '\b' && byte != '\n' && byte != '\r') expected.push_back(byte);
    EXPECT_EQ(shown, expected);

    goto_cell(5, 3);
    console_printf("ab\bc\a");  // backspace steps back over b; the bell writes nothing
    EXPECT_EQ(cell(5, 3).character, 'a');
    EXPECT_EQ(cell(6, 3).character, 'c');
    EXPECT_EQ(cell(7, 3).character, ' ');
}

TEST_F(ConsoleTest, GotoCellOffTheScreenLeavesTheCursor) {
    goto_cell(7, 9);
    // The first four lie one step past the left, right, top and bottom edges; the last has a
    // negative column on a valid row.
    const int off_screen[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, 5}};
    for (const auto& target : off_screen) {
        goto_cell(static_cast<int16_t>(target[0]), static_cast<int16_t>(target[1]));
        EXPECT_EQ(cursor_column(), 7);
        EXPECT_EQ(cursor_row(), 9);
    }
    goto_cell(80, 25);
    EXPECT_EQ(cursor_column(), 80);
    EXPECT_EQ(cursor_row(), 25);
}

TEST_F(ConsoleTest, PutCellsRestoresWhatGetCellsCopied) {
    set_text_background(1);
    set_text_colour(14);
    goto_cell(1, 1);
    console_printf("%s", "\xDA\xC4\xC4[X]> title <");
    // Two bytes for each of 80 cells, character first and then attribute, so column c starts at
    // index 2 * (c - 1).
    uint8_t row[160];
    get_cells(1, 1, 80, 1, row);
    EXPECT_EQ(row[0], 0xDA);
    EXPECT_EQ(row[1], 0x1E);
    clear_screen();
    put_cells(1, 3, 80, 3, row);
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(cell(column, 3).character, row[2 * (column - 1)]);
        EXPECT_EQ(cell(column, 3).attribute, row[2 * (column - 1) + 1]);
    }
}

TEST_F(ConsoleTest, StandardOutputOnTheScreenKeepsTheCellsColours) {
    set_text_background(1);
    clear_screen();  // blue cells
    set_text_background(0);
    set_text_colour(15);
    goto_cell(3, 2);
    stdout_printf("ab\ncd");
    EXPECT_EQ(cell(3, 2).character, 'a');
    // 0x17 is the cell's own blue background with the fixture's colour 7. Had the current colours
    // been used, it would be 0x0F.
    EXPECT_EQ(cell(3, 2).attribute, 0x17);
    EXPECT_EQ(cell(1, 3).character, 'c');  // "\n" starts the next line at column 1
    EXPECT_EQ(cursor_column(), 3);
}

}  // namespace

class KeyReadTest : public ConsoleTest {
protected:
    // The Up arrow comes at 0 ms and the x at 100 ms, so the two reads can be told apart by the
    // clock.
    KeyReadTest() : ConsoleTest(headless::Script().tap(0, pc::PcKey::Up).type(100, "x")) {}
};

TEST_F(KeyReadTest, AnExtendedKeyReadsAsZeroThenItsScanCode) {
    EXPECT_EQ(key_waiting(), 0);
    EXPECT_EQ(read_key(), 0);
    EXPECT_NE(key_waiting(), 0);  // the second code waits
    EXPECT_EQ(read_key(), 0x48);
    EXPECT_EQ(key_waiting(), 0);
    goto_cell(4, 4);
    EXPECT_EQ(read_key_echo(), 'x');
    EXPECT_EQ(pc::display().text[3][3].character, 'x');
    // The x is not typed before 100 ms, so read_key_echo had to wait for it.
    EXPECT_GE(host_.now_ms(), 100u);
}

TEST_F(ConsoleTest, DelayTakesVirtualTimeOnly) {
    uint64_t start = host_.now_ms();
    delay_ms(150);
    // An exact match is possible because the headless host's clock is virtual and does not depend
    // on how fast the test runs.
    EXPECT_EQ(host_.now_ms() - start, 150u);
}
