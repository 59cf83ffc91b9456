// SPDX-License-Identifier: GPL-2.0-or-later
// The cell click test over the mouse driver, and the end without a driver.
#include "console/mouse.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <gtest/gtest.h>

namespace {

// Checks how cell_clicked turns the mouse driver's pixel position and buttons into a click on a
// text cell, and what happens when no driver is installed. start() sets up a fresh host and driver
// for each scenario. A test then places the pointer with mouse_input, while the host's script
// supplies the later moves and releases that cell_clicked waits for. The host's clock shows how
// long that wait took. RequireMouse instead runs the whole launcher without a driver.
class CellClickTest : public ::testing::Test {
protected:
    void start(headless::Script script) {
        host_ = std::make_unique<headless::HeadlessHost>(std::move(script));
        pc::install_host(host_.get());
        // The driver is a global, so replacing the whole struct also drops the position and
        // buttons left by the previous case.
        pc::mouse_driver() = pc::MouseDriver{.installed = true};
    }
    std::unique_ptr<headless::HeadlessHost> host_;
};

TEST_F(CellClickTest, TheCellUnderThePointerIsItsPixelPositionOverEight) {
    struct {
        // Pixel 39 gives 39 / 8 + 1 = column 5, and 31 gives row 4. (632, 192) and (639, 199) are
        // opposite corners of the last cell.
        int16_t x, y, column, row;
    } const cases[] = {{7, 7, 1, 1}, {8, 0, 2, 1}, {639, 199, 80, 25}, {632, 192, 80, 25}, {39, 31, 5, 4}};
    for (const auto& c : cases) {
        // The release at 1 ms ends the wait of the one call that hits, so each case needs a new
        // script.
        start(headless::Script().mouse(1, 1, 1, 0));
        pc::mouse_input(c.x, c.y, 1);
        // The two misses are tried first, while the button is still down; the hit uses up the
        // release.
        EXPECT_EQ(cell_clicked(static_cast<int16_t>(c.column - 1), c.row), 0) << c.x;
        EXPECT_EQ(cell_clicked(c.column, static_cast<int16_t>(c.row + 1)), 0) << c.y;
        EXPECT_EQ(cell_clicked(c.column, c.row), 1) << c.x << "," << c.y;
    }
}

TEST_F(CellClickTest, ALeftClickCountsOnItsRelease) {
    start(headless::Script().mouse(500, 1, 1, 0));
    pc::mouse_input(39, 31, 1);  // cell (5, 4), left button down
    EXPECT_EQ(cell_clicked(5, 4), 1);
    EXPECT_EQ(host_->now_ms(), 500u);
}

TEST_F(CellClickTest, OtherButtonsNeverClickAndNeverWait) {
    start({});
    // 3, 5 and 7 include the left button, yet do not count: it has to be down alone.
    for (uint16_t buttons : {0, 2, 4, 3, 5, 7}) {
        pc::mouse_input(39, 31, buttons);
        EXPECT_EQ(cell_clicked(5, 4), 0) << buttons;
    }
    EXPECT_EQ(host_->now_ms(), 0u);
}

TEST_F(CellClickTest, TheWaitEndsWhenTheRightButtonJoinsAndMovingAwayDoesNotCancel) {
    // At 200 ms the pointer leaves for cell (9, 3) with the button still held, which does not end
    // the wait. The change to buttons 3 at 300 ms does.
    start(headless::Script().mouse(200, 70, 20, 1).mouse(300, 70, 20, 3));
    pc::mouse_input(39, 31, 1);
    EXPECT_EQ(cell_clicked(5, 4), 1);
    EXPECT_EQ(host_->now_ms(), 300u);
}

TEST_F(CellClickTest, AButtonPressedElsewhereAndDraggedOntoTheCellClicksIt) {
    start(headless::Script().mouse(0, 10, 10, 1).mouse(100, 5, 4, 1).mouse(200, 5, 4, 0));
    // Lets the host deliver the press scripted for 0 ms; pixel (10, 10) lies in cell (2, 2).
    pc::idle();
    EXPECT_EQ(cell_clicked(5, 4), 0);  // pressed on (10, 10)
    while (host_->now_ms() < 100) pc::idle();
    EXPECT_EQ(cell_clicked(5, 4), 1);
    EXPECT_EQ(host_->now_ms(), 200u);
}

TEST_F(CellClickTest, WithoutADriverHidingAndStatusDoNothing) {
    start({});
    // With a driver installed, this state would be a left press on cell (5, 4), and hiding would
    // raise the level to 1.
    pc::mouse_driver() = pc::MouseDriver{.installed = false, .x = 39, .y = 31, .buttons = 1, .hide_level = 0};
    mouse_hide();
    EXPECT_EQ(pc::mouse_driver().hide_level, 0);
    EXPECT_EQ(mouse_reset(), -1);
    EXPECT_EQ(cell_clicked(5, 4), 0);
}

TEST(RequireMouse, WithoutADriverTheMenuStaysWithTheMessageAndExitCodeIsOne) {
    TempDir dir;
    write_standard_data_file(dir.path());
    headless::Options options;
    options.mouse_installed = false;
    LauncherRun run = run_launcher({"-skip"}, {}, dir.path(), options);
    EXPECT_EQ(run.exit_code, 1);
    // Written where the drawing left the cursor, after "R - Run", over the menu.
    EXPECT_NE(run.final_screen.row(22).find("R - Run"
                                            "Mouse not "),
              std::string::npos)
        << run.final_screen.row(22);
    // The message runs over the end of the row, so its last word starts the next one.
    EXPECT_EQ(run.final_screen.row(23).substr(0, 8), "detected");
    EXPECT_NE(run.final_screen.row(1).find("Brakmoor 2"), std::string::npos);  // no farewell banner
    EXPECT_TRUE(run.keyboard_vector_restored);
    EXPECT_EQ(run.final_screen.cursor_shape, pc::CURSOR_SHAPE_UNDERLINE);
}

}  // namespace
