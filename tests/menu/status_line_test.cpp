// SPDX-License-Identifier: GPL-2.0-or-later
// Row 17: the warp level, the device and the enemy options as they stand.
#include "support/menu_fixture.h"

#include "console/console.h"
#include "menu/menu.h"
#include "state/state.h"

#include <string>

namespace {

// Checks row 17 as draw_status_line leaves it, for given values of launch_settings. The tests
// share that global state and keep one order: start, set, draw_status_line, then a look at the
// screen. The first test compares whole rows with literal text, the second works out each field's
// column from the number of digits in the level, and the third draws twice on one screen to look
// for leftovers.
struct Case {
    int16_t level, device, no, fast, respawn;
    const char* line;  // columns 4 to 72
};

// Every text but the level has a fixed width; No Enemies hides the other two.
const Case CASES[] = {
    {1, CONTROL_NEITHER, 0, 0, 0, "Warp to level: 1   Control:  Neither   Enemies:                      "},
    {9, CONTROL_JOYSTICK, 0, 1, 0, "Warp to level: 9   Control: Joystick   Enemies:                 Fast "},
    {10, CONTROL_MOUSE, 0, 0, 1, "Warp to level: 10   Control:    Mouse   Enemies:      Respawning     "},
    {12, CONTROL_JOYSTICK, 0, 1, 1, "Warp to level: 12   Control: Joystick   Enemies:      Respawning Fast"},
    {30, CONTROL_NEITHER, 1, 0, 0, "Warp to level: 30   Control:  Neither   Enemies: None                "},
    {5, CONTROL_MOUSE, 1, 1, 1, "Warp to level: 5   Control:    Mouse   Enemies: None                 "},
    {30, CONTROL_MOUSE, 1, 1, 0, "Warp to level: 30   Control:    Mouse   Enemies: None                "},
    {1, CONTROL_JOYSTICK, 1, 0, 1, "Warp to level: 1   Control: Joystick   Enemies: None                 "},
    {9, CONTROL_NEITHER, 0, 1, 1, "Warp to level: 9   Control:  Neither   Enemies:      Respawning Fast "},
};

// Writes all five fields, so that nothing carries over from the case before. It draws nothing, so
// draw_status_line has to follow.
void set(const Case& c) {
    launch_settings.warp_level = c.level;
    launch_settings.control_device = c.device;
    launch_settings.no_monsters = c.no;
    launch_settings.fast_monsters = c.fast;
    launch_settings.respawn_monsters = c.respawn;
}

TEST_F(MenuTest, TheStatusLineShowsTheSettings) {
    for (const Case& c : CASES) {
        start();
        set(c);
        draw_status_line();
        headless::ScreenDump s = screen();
        EXPECT_EQ(glyphs(s, 17, 4, 72), c.line);
        // With a one-digit level the text is 68 wide and ends at column 71, yet column 72 must
        // have the row's colours too. ASSERT stops at the first wrong column instead of reporting
        // up to 69 of them.
        for (int column = 4; column <= 72; ++column) ASSERT_EQ(colours(s, column, 17), "E/0") << column;
        EXPECT_EQ(colours(s, 73, 17), "7/0") << "nothing written past column 72";
        EXPECT_EQ(text_attribute(), 0x0F) << "white on black for the handlers after it";
    }
}

// Every enemy and device combination at the levels where the width changes:
// the device and enemy fields stand where the level's digits put them.
TEST_F(MenuTest, TheFieldsMoveOneColumnRightForTwoDigitLevels) {
    // Indexed by the raw device number, so the order here must follow the values of
    // control_device. The names are padded on the left to 8 columns.
    const char* const devices[] = {" Neither", "Joystick", "   Mouse"};
    for (int16_t level : {1, 9, 10, 30}) {
        // The level starts at column 19 and 12 fixed characters follow it, so the device starts at
        // 19 + 1 + 12 = 32 for level 9 and at 33 for level 10.
        int shift = level >= 10 ? 1 : 0;
        for (int16_t device = 0; device < 3; ++device)
            for (int flags = 0; flags < 8; ++flags) {
                start();
                set({level, device, static_cast<int16_t>(flags & 1), static_cast<int16_t>((flags >> 1) & 1),
                     static_cast<int16_t>((flags >> 2) & 1), ""});
                draw_status_line();
                headless::ScreenDump s = screen();
                // Bit 0 is No Enemies and overrides the other two: flags 6 expects "Respawning"
                // and "Fast", flags 7 expects "None" alone.
                bool none = flags & 1, fast = (flags & 2) && !none, respawn = (flags & 4) && !none;
                SCOPED_TRACE("level " + std::to_string(level) + " device " + std::to_string(device) + " flags " +
                             std::to_string(flags));
                EXPECT_EQ(glyphs(s, 17, 32 + shift, 39 + shift), devices[device]);
                EXPECT_EQ(glyphs(s, 17, 52 + shift, 55 + shift), none ? "None" : "    ");
                EXPECT_EQ(glyphs(s, 17, 57 + shift, 66 + shift), respawn ? "Respawning" : "          ");
                EXPECT_EQ(glyphs(s, 17, 68 + shift, 71 + shift), fast ? "Fast" : "    ");
            }
    }
}

TEST_F(MenuTest, GoingFromLevel10To9LeavesNoStaleCell) {
    start();
    set({10, CONTROL_NEITHER, 0, 1, 0, ""});
    draw_status_line();
    // Makes sure that the first drawing reached column 72, without which the last check would
    // prove nothing.
    ASSERT_EQ(glyphs(screen(), 17, 69, 72), "Fast");
    launch_settings.warp_level = 9;
    draw_status_line();
    // "Fast" moves from columns 69-72 to 68-71, so the old 't' in column 72 must be overwritten
    // with a blank.
    EXPECT_EQ(glyphs(screen(), 17, 68, 72), "Fast ");
}

}  // namespace
