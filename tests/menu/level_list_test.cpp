// SPDX-License-Identifier: GPL-2.0-or-later
// The "Warp To" list: moves, pauses, and clean rows in both directions.
#include "support/menu_fixture.h"

#include "data/launcher_data.h"
#include "menu/menu.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Input { Up, PageUp, ClickUp, Down, PageDown, ClickDown };

class LevelListTest : public MenuTest {
protected:
    // Triggers one handler the way the main loop would see the input.
    void act(Input input) {
        switch (input) {
        case Input::PageUp: key_actions.act_page_up = 1; [[fallthrough]];
        case Input::Up: key_actions.act_up = 1; break;
        case Input::PageDown: key_actions.act_page_down = 1; [[fallthrough]];
        case Input::Down: key_actions.act_down = 1; break;
        case Input::ClickUp: press_left(35, 4); break;
        case Input::ClickDown: press_left(35, 14); break;
        }
        bool up = input == Input::Up || input == Input::PageUp || input == Input::ClickUp;
        if (up)
            level_list_up();
        else
            level_list_down();
        key_actions = KeyActions{};
    }

    // The window's row for the list row i: the name, then blanks to column 33.
    void expect_window_shows(int first_level) {
        headless::ScreenDump s = screen();
        for (int i = 0; i < 11; ++i) {
            int level = first_level + i;
            std::string name = level <= 30 ? FIXTURE_NAMES[level - 1] : "";
            int row = 4 + i;
            EXPECT_EQ(glyphs(s, row, 4, 33), name + std::string(30 - name.size(), ' ')) << "row " << row;
            for (int column = 4; column <= 33; ++column) {
                bool highlighted = i == 0 && column < 4 + static_cast<int>(name.size());
                ASSERT_EQ(colours(s, column, row), highlighted ? "F/4" : "F/0") << column << "," << row;
            }
        }
        EXPECT_EQ(glyphs(s, 4, 34, 36), "│▲│");  // the frame stays untouched
    }
};

TEST_F(LevelListTest, EachInputMovesOneLevelAndOnlyTheArrowKeysPause) {
    const struct {
        int16_t from;
        Input input;
        int16_t to;
        uint64_t pause_ms;
    } cases[] = {
        {5, Input::Up, 4, 150},   {5, Input::PageUp, 4, 0},     {5, Input::ClickUp, 4, 0},
        {5, Input::Down, 6, 150}, {5, Input::PageDown, 6, 0},   {5, Input::ClickDown, 6, 0},
        {1, Input::Up, 1, 150},   {1, Input::PageUp, 1, 0},     {1, Input::ClickUp, 1, 0},
        {30, Input::Down, 30, 0}, {30, Input::PageDown, 30, 0}, {30, Input::ClickDown, 30, 0},
    };
    for (const auto& c : cases) {
        start(headless::Script().mouse(0, 1, 1, 0));  // releases a click at once
        launch_settings.warp_level = c.from;
        act(c.input);
        EXPECT_EQ(launch_settings.warp_level, c.to) << c.from << " input " << static_cast<int>(c.input);
        EXPECT_EQ(now(), c.pause_ms) << c.from << " input " << static_cast<int>(c.input);
    }
}

TEST_F(LevelListTest, NothingHappensWithoutATrigger) {
    start();
    draw_menu();
    headless::ScreenDump before = screen();
    press_left(35, 5);  // the scroll-bar track
    level_list_up();
    level_list_down();
    EXPECT_EQ(launch_settings.warp_level, 1);
    EXPECT_EQ(screen().characters, before.characters);
    EXPECT_EQ(now(), 515u);
}

// Names of different lengths replace each other without leftovers, and rows
// past level 30 are blank whichever way the list moved.
TEST_F(LevelListTest, RowsAreCleanInBothDirections) {
    start(headless::Script().mouse(0, 1, 1, 0));
    draw_menu();
    act(Input::PageDown);
    expect_window_shows(2);
    act(Input::PageUp);
    expect_window_shows(1);

    launch_settings.warp_level = 20;
    act(Input::PageDown);
    expect_window_shows(21);  // row 14 blank
    for (int i = 0; i < 9; ++i) act(Input::PageDown);
    expect_window_shows(30);  // level 30 alone on the red row
    act(Input::PageDown);
    expect_window_shows(30);  // level 31 is never shown
    act(Input::PageUp);
    expect_window_shows(29);
}

TEST_F(LevelListTest, ARedrawShowsTheListFromTheWarpLevel) {
    start();
    launch_settings.warp_level = 25;
    draw_menu();
    expect_window_shows(25);
    act(Input::PageUp);
    expect_window_shows(24);  // rows 11 to 14 blank, not left from the redraw
}

namespace {

// A row's glyphs (UTF-8) with the blanks after them to the window's width.
std::string padded_to_window(const std::string& shown) {
    size_t columns = 0;
    for (unsigned char byte : shown) columns += (byte & 0xC0) != 0x80;
    return shown + std::string(30 - columns, ' ');
}

}  // namespace

// Names the reader accepts but that do not fit a row as they stand: each row
// shows its slot up to the first CR, LF or zero, or the slot's end, within
// the window's 30 columns; the frame, the scroll bar and the cells beyond
// stay as the redraw drew them, and later names keep the reader's shift.
TEST_F(LevelListTest, LongAndOddNamesStayInsideTheWindow) {
    const std::string x40(40, 'N'), x29(29, 'M'), x30(30, 'L');
    const struct {
        const char* label;
        std::string first_lines;  // the file's first name lines; fixture names follow
        std::string row_4, row_5;
    } cases[] = {
        {"40 characters, cut into two slots", x40 + "\r\n", std::string(30, 'N'), std::string(9, 'N')},
        {"29 characters and CR LF fill the slot", x29 + "\r\n", x29, FIXTURE_NAMES[0]},
        {"30 characters and LF fill the slot", x30 + "\n", x30, FIXTURE_NAMES[0]},
        {"a zero inside", std::string("Keep\0Hidden\r\n", 13), "Keep", FIXTURE_NAMES[0]},
        {"a lone CR inside", "Two\rParts\r\n", "Two", FIXTURE_NAMES[0]},
        {"a backspace and a bell show as glyphs", "\bBack\aspace\r\n",
         "\xE2\x97\x98"
         "Back"
         "\xE2\x80\xA2"
         "space",
         FIXTURE_NAMES[0]},
    };
    start();
    draw_menu();
    headless::ScreenDump usual = screen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DataFileParts parts;
        parts.name_lines = c.first_lines;
        for (const char* name : FIXTURE_NAMES) parts.name_lines += std::string(name) + "\r\n";
        std::string bytes = build_data_file(parts);
        start();
        // A temporary file rather than fmemopen, which Windows has not.
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        ASSERT_TRUE(read_launcher_data(file));
        std::fclose(file);
        delete[] title_picture;
        title_picture = nullptr;
        draw_menu();
        headless::ScreenDump s = screen();
        EXPECT_EQ(glyphs(s, 4, 4, 33), padded_to_window(c.row_4));
        EXPECT_EQ(glyphs(s, 5, 4, 33), padded_to_window(c.row_5));
        for (int row = 1; row <= 25; ++row) {
            bool window = row >= 4 && row <= 14;
            EXPECT_EQ(glyphs(s, row, 1, 3), glyphs(usual, row, 1, 3)) << "row " << row;
            EXPECT_EQ(glyphs(s, row, window ? 34 : 4, 80), glyphs(usual, row, window ? 34 : 4, 80)) << "row " << row;
        }
    }
}

}  // namespace
