// SPDX-License-Identifier: GPL-2.0-or-later
// The banner message (curtain, then typing) and the quit question.
#include "support/menu_fixture.h"

#include "console/console.h"
#include "menu/menu.h"
#include "pc/keyboard_table.h"
#include "pc/pc.h"
#include "state/state.h"

#include <cstring>

using pc::PcKey;

namespace {

// The first dump falls 230 ms into the 460 ms curtain, exactly half way. The message has 20
// characters of 40 ms each, so at 2300 ms it is complete and the question is waiting for the "y"
// at 2400.
TEST(QuitQuestion, TheCurtainHalfWayAndTheQuestion) {
    // Esc is seen by the pass at 1000 ms: curtain 1000-1460, typing to 2260.
    LauncherRun run =
        run_menu(headless::Script().tap(1000, PcKey::Esc).dump(1230, "curtain").dump(2300, "question").type(2400, "y"));
    EXPECT_EQ(run.exit_code, 0);
    expect_golden(run.dumps.at("curtain"), "curtain_half_way");
    const headless::ScreenDump& question = run.dumps.at("question");
    expect_golden(question, "quit_question");
    EXPECT_FALSE(question.pointer_visible);
    // The message fills columns 30 to 49 and the cursor stands right behind it.
    EXPECT_EQ(question.cursor_column, 50);
}

// Changes settings of several kinds, declines the quit and compares the redrawn menu. A redraw
// that fell back to the defaults, or lost one of the settings, would differ from the golden
// screen.
TEST(QuitQuestion, ADeclinedQuitRedrawsTheMenuAsTheSettingsStand) {
    headless::Script script;
    for (int i = 0; i < 4; ++i) script.tap(1000 + 100 * i, PcKey::PageDown);  // level 5
    uint64_t t = 1500;
    // One click takes the knob down one step: 7 clicks from 15 leave 8, and the 14 on the next
    // line leave 1. `t` moves on with the clicks, from 1500 to 2550 ms.
    for (int i = 0; i < 7; ++i, t += 50) script.click(t, 41, 5);   // sound 8
    for (int i = 0; i < 14; ++i, t += 50) script.click(t, 41, 8);  // music 1
    script.click(t, 61, 7).click(t + 50, 61, 9);                   // fast, respawn
    script.tap(t + 100, PcKey::D).type(t + 200, "3");
    script.click(t + 300, 44, 11);  // joystick
    // The answer comes 2000 ms after Esc, well past the 1260 ms that curtain and typing take.
    script.tap(t + 400, PcKey::Esc).type(t + 2400, "n");
    // The second Esc with "y" is what ends the run with exit code 0; the first question was
    // declined.
    script.dump(t + 3500, "redrawn").tap(t + 3600, PcKey::Esc).type(t + 5600, "y");
    LauncherRun run = run_menu(script);
    EXPECT_EQ(run.exit_code, 0);
    // List from level 5, knobs at 8 and 1, difficulty 3, Fast and Respawn
    // marked, the device back to Neither, on light blue left by the question.
    expect_golden(run.dumps.at("redrawn"), "redrawn_after_declined_quit");
}

// The dumps fall at 965, 985 and 1025 ms. The curtain ends at 975, where the first character
// appears, and the second follows at 1015. The fifth has its 40 ms too, so the call returns at
// 1175.
TEST_F(MenuTest, TheCurtainTakes460MsAndTheTypingFortyACharacter) {
    constexpr uint64_t DRAWN = 515;  // the menu's own pauses
    start(headless::Script()
              .dump(DRAWN + 450, "last curtain step")
              .dump(DRAWN + 470, "first character")
              .dump(DRAWN + 510, "second character"));
    draw_menu();
    // The dump times were fixed before the menu was drawn, so if drawing took longer or shorter
    // they would hit the wrong moments and the checks below would mean nothing.
    ASSERT_EQ(now(), DRAWN);
    std::string top_row = screen().row(1);
    banner_message("ABCDE");
    EXPECT_EQ(now(), DRAWN + 460 + 5 * 40);

    const headless::ScreenDump& curtain = host_->dumps.at("last curtain step");
    // By the last step the old picture has slid down 23 rows: blanks fill rows 1 to 23 and the
    // former top row stands in row 24.
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(curtain.row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(curtain.row(24), top_row);
    EXPECT_EQ(glyphs(host_->dumps.at("first character"), 13, 38, 42), "A    ");
    EXPECT_EQ(glyphs(host_->dumps.at("first character"), 24, 1, 80), std::string(80, ' '));
    EXPECT_EQ(glyphs(host_->dumps.at("second character"), 13, 38, 42), "AB   ");
    EXPECT_EQ(glyphs(screen(), 13, 38, 42), "ABCDE");
}

// The first column is 40 minus half the length, rounded down: 20 characters start at 30, 22 at 29
// and 3 at 39.
TEST_F(MenuTest, TheMessageIsCentredAndLeavesThePointerHiddenAndTheCursorAfterIt) {
    const struct {
        const char* message;
        int first_column;
    } cases[] = {{"Quit Brakmoor? [Y/N]", 30}, {"Running Brakmoor......", 29}, {"Odd", 39}};
    for (const auto& c : cases) {
        start();
        draw_menu();
        // Set after the menu is drawn, so the hidden pointer checked below is the work of
        // banner_message and not left over from draw_menu.
        pc::mouse_driver().hide_level = 0;
        int length = static_cast<int>(std::strlen(c.message));
        banner_message(c.message);
        headless::ScreenDump after = screen();
        EXPECT_EQ(glyphs(after, 13, c.first_column, c.first_column + length - 1), c.message);
        EXPECT_EQ(glyphs(after, 13, c.first_column - 1, c.first_column - 1), " ") << c.message;
        EXPECT_EQ(after.cursor_column, c.first_column + length) << c.message;
        EXPECT_EQ(after.cursor_row, 13);
        EXPECT_FALSE(after.pointer_visible);
    }
}

// The answer is one key, not echoed; keys typed while the message animates
// wait in the buffer and the first of them answers.
TEST_F(MenuTest, OnlyYOrLowerYQuits) {
    const struct {
        const char* typed;
        PcKey key;
        int16_t quits;
    } cases[] = {{"Y", PcKey::None, 1}, {"y", PcKey::None, 1}, {"n", PcKey::None, 0}, {"\r", PcKey::None, 0},
                 {"", PcKey::Esc, 0},   {"", PcKey::Up, 0},    {"ny", PcKey::None, 0}};
    for (const auto& c : cases) {
        headless::Script script;
        if (c.key != PcKey::None)
            script.tap(100, c.key);
        else
            script.type(100, c.typed);
        start(script);
        // Stands in for the Esc key or the close box, so confirm_quit goes straight to the
        // question.
        key_actions.act_quit = 1;
        EXPECT_EQ(confirm_quit(), c.quits) << c.typed;
        // The menu is marked for redrawing whatever the answer, since the banner has wiped it.
        EXPECT_EQ(redraw_menu, 1);
        // The range is two cells wider than the message; the blanks there show that the answer was
        // not echoed.
        EXPECT_EQ(glyphs(screen(), 13, 30, 51), "Quit Brakmoor? [Y/N]  ") << c.typed;
        while (key_waiting()) read_key();  // the scan code after an extended key
    }
}

// Column 5 is the only one that answers, and only with button value 1. With 3 another button is
// held as well, and that does not count.
TEST_F(MenuTest, OnlyALeftClickOnTheXOfTheCloseBoxAsks) {
    const struct {
        int column;
        uint16_t buttons;
        bool asks;
    } cases[] = {{4, 1, false}, {6, 1, false}, {5, 2, false}, {5, 3, false}, {5, 1, true}};
    for (const auto& c : cases) {
        // If the box asks, the banner runs from 515 to 1775 ms, so the release at 800 and the "y"
        // at 900 both arrive during it and the key waits in the buffer.
        start(headless::Script().mouse(800, 5, 1, 0).type(900, "y"));
        draw_menu();
        press_left(c.column, 1, c.buttons);
        EXPECT_EQ(confirm_quit(), c.asks ? 1 : 0) << c.column << " " << c.buttons;
        EXPECT_EQ(redraw_menu, c.asks ? 1 : 0);
        if (!c.asks) {
            // The clock still stands where draw_menu left it.
            EXPECT_EQ(now(), 515u) << "no wait, no banner";
        }
    }
}

}  // namespace
