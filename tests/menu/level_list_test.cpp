// The "Warp To" list: moves, pauses, and clean rows in both directions.
#include "menu_fixture.h"

#include "menu/menu.h"
#include "state/state.h"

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
        if (up) level_list_up();
        else level_list_down();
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
        {5, Input::Up, 4, 150},         {5, Input::PageUp, 4, 0},       {5, Input::ClickUp, 4, 0},
        {5, Input::Down, 6, 150},       {5, Input::PageDown, 6, 0},     {5, Input::ClickDown, 6, 0},
        {1, Input::Up, 1, 150},         {1, Input::PageUp, 1, 0},       {1, Input::ClickUp, 1, 0},
        {30, Input::Down, 30, 0},       {30, Input::PageDown, 30, 0},   {30, Input::ClickDown, 30, 0},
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

}  // namespace
