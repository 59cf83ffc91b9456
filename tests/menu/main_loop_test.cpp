// SPDX-License-Identifier: GPL-2.0-or-later
// The main loop and the keyboard hook: the key table, held and tapped keys,
// the one-character drain, and the order of a pass.
#include "support/menu_fixture.h"

#include "core/launcher.h"
#include "pc/keyboard_table.h"
#include "pc/pc.h"
#include "state/state.h"

#include <string>

using pc::PcKey;

namespace {

// The warp level the status line shows.
int shown_level(const headless::ScreenDump& dump) { return std::stoi(glyphs(dump, 17, 19, 20)); }

std::string actions_text() {
    const KeyActions& a = key_actions;
    std::string text;
    if (a.act_quit) text += "quit ";
    if (a.act_run) text += "run ";
    if (a.act_difficulty) text += "difficulty ";
    if (a.act_up) text += "up ";
    if (a.act_down) text += "down ";
    if (a.act_page_up) text += "page-up ";
    if (a.act_page_down) text += "page-down ";
    return text;
}

TEST(KeyTable, OnlySevenMakeCodesSetActions) {
    const std::pair<int, const char*> rows[] = {
        {0x01, "quit "},       {0x13, "run "},  {0x20, "difficulty "},     {0x48, "up "},
        {0x49, "up page-up "}, {0x50, "down "}, {0x51, "down page-down "},
    };
    for (int scan_code = 0; scan_code <= 0xFF; ++scan_code) {
        std::string expected;
        for (const auto& [code, actions] : rows)
            if (code == scan_code) expected = actions;
        key_actions = KeyActions{};
        set_key_actions(static_cast<int16_t>(scan_code));
        EXPECT_EQ(actions_text(), expected) << "scan code " << scan_code;  // break codes, 0xE0 and 0 set none
    }
    key_actions = KeyActions{};
}

// Installed again at every redraw, the hook still chains to the handler it
// found first, so each key reaches the buffer once.
TEST_F(MenuTest, TheHookRecordsEveryByteAndChainsToTheSavedHandler) {
    start();
    saved_keyboard_vector = pc::get_interrupt_vector(pc::KEYBOARD_INTERRUPT);
    pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, keyboard_hook);
    pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, keyboard_hook);
    pc::press_key(PcKey::PageDown, {});
    EXPECT_EQ(last_scan_code, 0x51);
    EXPECT_EQ(key_hit, 1);
    pc::release_key(PcKey::PageDown);
    EXPECT_EQ(last_scan_code, 0xD1);
    ASSERT_FALSE(pc::keyboard_buffer_empty());
    EXPECT_EQ(pc::keyboard_buffer_take(), 0x5100);
    EXPECT_TRUE(pc::keyboard_buffer_empty());
}

TEST(HeldKeys, AHeldKeyActsEveryPassUntilItIsReleased) {
    // Down pauses 150 ms after each step: steps at 1000, ~1166, ~1332 before
    // the release at 1400. PgDn steps once a pass.
    LauncherRun run = run_menu(headless::Script()
                                   .press(1000, PcKey::Down)
                                   .release(1400, PcKey::Down)
                                   .dump(1900, "down_released")
                                   .press(2000, PcKey::PageDown)
                                   .release(2100, PcKey::PageDown)
                                   .dump(2500, "page_down_released")
                                   .dump(3000, "later")
                                   .tap(3100, PcKey::Esc)
                                   .type(5000, "y"));
    EXPECT_EQ(shown_level(run.dumps.at("down_released")), 4);
    int passes = static_cast<int>((100 + pc::FRAME_MS - 1) / pc::FRAME_MS);
    EXPECT_EQ(shown_level(run.dumps.at("page_down_released")), 4 + passes);
    EXPECT_EQ(shown_level(run.dumps.at("later")), 4 + passes);
}

TEST(HeldKeys, ShiftEndsAHeldUpAndATapBetweenPassesDoesNothing) {
    LauncherRun run = run_menu(headless::Script()
                                   .press(1000, PcKey::PageDown)
                                   .release(1100, PcKey::PageDown)
                                   .dump(1150, "scrolled")
                                   .press(1200, PcKey::Up)
                                   .press(1450, PcKey::LeftShift)  // in the pause after the second step
                                   .dump(2400, "shift_pressed")
                                   .release(2500, PcKey::Up)
                                   .release(2600, PcKey::LeftShift)
                                   .press(3000, PcKey::Down)
                                   .release(3000, PcKey::Down)  // press and release in one pause
                                   .dump(3500, "between_passes")
                                   .tap(3600, PcKey::PageUp)
                                   .dump(3700, "one_pass")
                                   .tap(3800, PcKey::Esc)
                                   .type(6000, "y"));
    int scrolled = shown_level(run.dumps.at("scrolled"));
    ASSERT_GT(scrolled, 3);
    EXPECT_EQ(shown_level(run.dumps.at("shift_pressed")), scrolled - 2);
    EXPECT_EQ(shown_level(run.dumps.at("between_passes")), scrolled - 2);
    EXPECT_EQ(shown_level(run.dumps.at("one_pass")), scrolled - 3);
}

TEST(Drain, TheEscCharacterIsTakenBeforeTheQuestionReads) {
    LauncherRun run = run_menu(headless::Script().tap(1000, PcKey::Esc).type(3000, "y"));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.final_screen.row(1).substr(0, 21), "QKM Brakmoor Launcher");
}

// "3", "a" and D reach the buffer together: the pass drains only the oldest,
// "3", and the entry then reads "a" and "d" and waits.
TEST(Drain, OneCharacterAPassOldestFirst) {
    LauncherRun run = run_menu(headless::Script()
                                   .press(1000, PcKey::Digit3)
                                   .release(1000, PcKey::Digit3)
                                   .press(1000, PcKey::A)
                                   .release(1000, PcKey::A)
                                   .tap(1000, PcKey::D)
                                   .dump(1500, "entry")
                                   .type(2000, "5")
                                   .dump(2500, "entered")
                                   .tap(2600, PcKey::Esc)
                                   .type(5000, "y"));
    const headless::ScreenDump& entry = run.dumps.at("entry");
    EXPECT_EQ(glyphs(entry, 13, 68, 70), "   ");
    EXPECT_EQ(entry.cursor_shape, pc::CURSOR_SHAPE_UNDERLINE);
    EXPECT_EQ(glyphs(run.dumps.at("entered"), 13, 68, 70), "5  ");
    EXPECT_EQ(run.dumps.at("entered").cursor_shape, pc::CURSOR_SHAPE_HIDDEN);
}

TEST(Drain, TheRCharacterIsTakenBeforeTheGameRuns) {
    LauncherRun run = run_menu(headless::Script()
                                   .tap(1000, PcKey::R)
                                   .dump(5000, "after_the_game")
                                   .tap(5100, PcKey::Space)
                                   .dump(6000, "menu_again")
                                   .tap(6100, PcKey::Esc)
                                   .type(8000, "y"),
                               true);
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_EQ(run.program_starts.size(), 1u);
    // Still waiting for a key: R's own character did not answer the prompt.
    EXPECT_NE(run.dumps.at("after_the_game").characters.find("Press any key continue..."), std::string::npos);
    EXPECT_EQ(glyphs(run.dumps.at("menu_again"), 1, 34, 47), "> Brakmoor 2 <");
}

// A pass in which the game ran goes straight to the next pass: the quit
// handler, and with it the close box, is not even tested.
TEST(PassOrder, APassThatRanTheGameNeverTestsTheCloseBox) {
    LauncherRun run = run_menu(headless::Script()
                                   .mouse(1000, 5, 1, 1)  // held on the close box
                                   .tap(1000, PcKey::R)
                                   .tap(5000, PcKey::Space)
                                   .mouse(5500, 5, 1, 0)
                                   .dump(7000, "after")
                                   .tap(7100, PcKey::Esc)
                                   .type(9000, "y"),
                               true);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.program_starts.size(), 1u);
    EXPECT_EQ(glyphs(run.dumps.at("after"), 1, 34, 47), "> Brakmoor 2 <");
    EXPECT_EQ(glyphs(run.dumps.at("after"), 17, 4, 19), "Warp to level: 1");
}

// Esc held through a declined question asks again in the very pass of the
// redraw; the curtain reaches row 17 late, so the status line of that pass
// shows: the device is already back to Neither.
TEST(PassOrder, TheRedrawPassResetsTheDeviceBeforeTheStatusLine) {
    LauncherRun run = run_menu(headless::Script()
                                   .click(1000, 45, 11)  // joystick
                                   .tap(1100, PcKey::Esc)
                                   .type(1700, "n")
                                   .press(1800, PcKey::Esc)
                                   .dump(3000, "redraw_pass_curtain")
                                   .release(4000, PcKey::Esc)
                                   .type(5000, "y"));
    EXPECT_EQ(run.exit_code, 0);
    const headless::ScreenDump& curtain = run.dumps.at("redraw_pass_curtain");
    ASSERT_EQ(glyphs(curtain, 1, 1, 10), "          ");
    EXPECT_EQ(glyphs(curtain, 17, 4, 39), "Warp to level: 1   Control:  Neither");
    EXPECT_EQ(glyphs(curtain, 11, 44, 45), "  ");
}

// The sliders run before the difficulty entry (which takes their white on
// blue), and the status line before the question (black under the curtain).
TEST(PassOrder, TheControlsRunInTheirFixedOrder) {
    LauncherRun run = run_menu(headless::Script()
                                   .mouse(1000, 41, 5, 1)  // "-" and D in one pass
                                   .press(1000, PcKey::D)
                                   .mouse(1001, 41, 5, 0)
                                   .dump(1500, "entry")
                                   .release(1600, PcKey::D)
                                   .type(1700, "2")
                                   .dump(1800, "entered")
                                   .mouse(2000, 57, 5, 1)  // "+" and Esc in one pass
                                   .press(2000, PcKey::Esc)
                                   .mouse(2001, 57, 5, 0)
                                   .release(2100, PcKey::Esc)
                                   .dump(3400, "question")
                                   .type(3500, "y"));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(colours(run.dumps.at("entry"), 68, 13), "F/1");
    EXPECT_EQ(glyphs(run.dumps.at("entered"), 5, 41, 57), "-─────────────■─+");
    EXPECT_EQ(glyphs(run.dumps.at("entered"), 13, 68, 70), "2  ");
    EXPECT_EQ(colours(run.dumps.at("entered"), 68, 13), "F/1");
    const headless::ScreenDump& question = run.dumps.at("question");
    EXPECT_EQ(glyphs(question, 13, 30, 49), "Quit Brakmoor? [Y/N]");
    std::string black;
    for (int r = 0; r < 25; ++r) black += std::string(80, '0') + "\n";
    EXPECT_EQ(question.background, black);
}

}  // namespace
