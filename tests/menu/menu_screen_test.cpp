// SPDX-License-Identifier: GPL-2.0-or-later
// The menu drawing: the finished screen cell by cell, moments of its
// animation, and its pauses.
#include "support/menu_fixture.h"

#include "console/console.h"
#include "menu/menu.h"
#include "pc/keyboard_table.h"
#include "state/state.h"

using pc::PcKey;

namespace {

TEST(MenuScreen, TheFirstPassShowsTheWholeMenuCellByCell) {
    LauncherRun run = run_menu(headless::Script().dump(1000, "menu").tap(1100, PcKey::Esc).type(3000, "y"));
    EXPECT_EQ(run.exit_code, 0);
    const headless::ScreenDump& menu = run.dumps.at("menu");
    expect_golden(menu, "first_menu");
    EXPECT_TRUE(menu.pointer_visible);
    EXPECT_EQ(menu.cursor_shape, 0);
}

TEST(MenuScreen, TheFrameGrowsDownAndTheNamesFillInOneByOne) {
    // 105 ms: sides of rows 2 to 12 drawn. 322 ms: the list box is done and
    // three names stand in it.
    LauncherRun run =
        run_menu(headless::Script().dump(105, "frame").dump(322, "names").tap(1000, PcKey::Esc).type(3000, "y"));
    expect_golden(run.dumps.at("frame"), "animation_frame");
    expect_golden(run.dumps.at("names"), "animation_names");
}

TEST_F(MenuTest, TheDrawingPausesFiveHundredFifteenMillisecondsInAll) {
    start();
    draw_menu_screen();
    EXPECT_EQ(now(), 515u);
    EXPECT_EQ(text_attribute(), 0x0F);  // white on black for the controls after it
}

}  // namespace
