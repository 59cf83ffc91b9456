// SPDX-License-Identifier: GPL-2.0-or-later
// The settings controls and the screen map: which cells answer a click, what
// each control changes and which cells it writes.
#include "support/menu_fixture.h"

#include "console/console.h"
#include "launch/launch.h"
#include "menu/menu.h"
#include "pc/keyboard_table.h"
#include "pc/pc.h"
#include "state/state.h"

#include <cstdio>
#include <string>

using pc::PcKey;

namespace {

// Since the drawing alone brings now() to 515, reading exactly 515 after the controls have run
// proves that none of them waited for a button or a key.
constexpr uint64_t DRAWN = 515;    // the menu's own pauses
// Has to be later than DRAWN: the press is made once the menu is drawn, and the button must still
// be down when the handler starts waiting for its release.
constexpr uint64_t RELEASE = 600;  // when the scripts let a button go

// Runs the controls one after another against a single press, so a cell answered by the wrong
// control shows up as well as one answered by its own.
void every_control() {
    level_list_up();
    level_list_down();
    sfx_volume_down();
    sfx_volume_up();
    music_volume_down();
    music_volume_up();
    toggle_no_monsters();
    toggle_fast_monsters();
    toggle_respawn_monsters();
    enter_difficulty();
    choose_joystick();
    choose_mouse();
    choose_neither();
    draw_status_line();
    start_game();
    confirm_quit();
}

// "-", the track with the knob at `knob_column`, "+": columns 41 to 57.
std::string slider(int knob_column) {
    std::string s = "-";
    // Fifteen track cells stand for volumes 1 to 15, with the knob at 41 plus the volume: volume 8
    // puts it in column 49. A knob_column outside 42 to 56 gives a track without a knob.
    for (int column = 42; column <= 56; ++column) s += column == knob_column ? "■" : "─";
    return s + "+";
}

// Puts the settings into one line so that a single comparison catches a change to any of them. The
// last three digits are separate flags: "enemies 010" means only fast_monsters is set.
std::string settings_text() {
    const LaunchSettings& s = launch_settings;
    char text[128];
    std::snprintf(text, sizeof text, "warp %d skill %d sound %d music %d device %d enemies %d%d%d", s.warp_level,
                  s.skill, s.sfx_volume, s.music_volume, s.control_device, s.no_monsters, s.fast_monsters,
                  s.respawn_monsters);
    return text;
}

using Handler = void (*)();

// A handler that takes the click waits for the release, so the clock tells whether the cell
// answered. The close box goes through a lambda so that it fits Handler whatever confirm_quit
// returns.
TEST_F(MenuTest, EveryControlCellTakesALeftClickOnItsRelease) {
    const struct {
        int column, row;
        Handler handler;
    } cells[] = {
        {35, 4, level_list_up},         {35, 14, level_list_down},     {41, 5, sfx_volume_down},
        {57, 5, sfx_volume_up},         {41, 8, music_volume_down},    {57, 8, music_volume_up},
        {61, 5, toggle_no_monsters},    {61, 7, toggle_fast_monsters}, {61, 9, toggle_respawn_monsters},
        {68, 13, enter_difficulty},     {69, 13, enter_difficulty},    {70, 13, enter_difficulty},
        {44, 11, choose_joystick},      {45, 11, choose_joystick},     {44, 12, choose_mouse},
        {45, 12, choose_mouse},         {44, 13, choose_neither},      {45, 13, choose_neither},
        {5, 1, [] { confirm_quit(); }},
    };
    for (const auto& c : cells) {
        // The button comes up at 600 over cell 1,1, away from the control. The difficulty entry
        // then still waits for a digit, and the "2" at 700 lets it return.
        start(headless::Script().mouse(RELEASE, 1, 1, 0).type(RELEASE + 100, "2"));
        // Volume 8 leaves room for a step in both directions.
        launch_settings.sfx_volume = launch_settings.music_volume = 8;
        draw_menu();
        press_left(c.column, c.row);
        c.handler();
        // At least 600, not exactly: the difficulty entry ends only with the key at 700.
        EXPECT_GE(now(), RELEASE) << "no click taken on " << c.column << "," << c.row;
    }
}

// Frames, labels, tracks, knobs, brackets and neighbours of control cells do
// not answer; nor does any button but the left one alone.
TEST_F(MenuTest, OtherCellsAndOtherButtonsMakeNoControlAct) {
    // In the button mask 1 is the left button. {41, 5, 2} therefore hits a live cell with another
    // button, and {44, 12, 3} hits one with the left button and a second one together.
    const struct {
        int column, row;
        uint16_t buttons;
    } presses[] = {
        {34, 4, 1},  {36, 4, 1}, {35, 5, 1},  {35, 13, 1}, {42, 5, 1},  {56, 5, 1},  {58, 5, 1},  {40, 8, 1},
        {62, 5, 1},  {60, 7, 1}, {61, 6, 1},  {67, 13, 1}, {71, 13, 1}, {43, 11, 1}, {46, 12, 1}, {44, 10, 1},
        {4, 1, 1},   {6, 1, 1},  {70, 24, 1}, {74, 24, 1}, {5, 1, 2},   {41, 5, 2},  {61, 7, 2},  {68, 13, 2},
        {45, 11, 2}, {35, 4, 2}, {71, 24, 2}, {57, 8, 4},  {44, 12, 3},
    };
    for (const auto& p : presses) {
        start(headless::Script().mouse(RELEASE, 1, 1, 0));
        launch_settings.sfx_volume = launch_settings.music_volume = 8;
        draw_menu();
        press_left(p.column, p.row, p.buttons);
        every_control();
        // A control that took the press would have waited until 600.
        EXPECT_EQ(now(), DRAWN) << p.column << "," << p.row << " buttons " << p.buttons;
        EXPECT_EQ(redraw_menu, 0) << p.column << "," << p.row;
        // Catches a setting changed without any wait, which the clock would miss. Apart from the
        // two volumes set to 8, these are the values start() leaves.
        EXPECT_EQ(settings_text(), "warp 1 skill 1 sound 8 music 8 device 0 enemies 000") << p.column << "," << p.row;
    }
}

TEST_F(MenuTest, AControlActsOnlyWhenTheButtonIsLetGo) {
    // The dump at 700 falls between the press at 515 and the release at 800, while the handler is
    // still waiting.
    start(headless::Script().dump(700, "held").mouse(800, 41, 5, 0));
    draw_menu();
    press_left(41, 5);
    sfx_volume_down();
    EXPECT_EQ(now(), 800u);
    // The sound volume starts at 15, so the knob stands in column 41 + 15 = 56 until the release
    // and in 55 after it.
    EXPECT_EQ(glyphs(host_->dumps.at("held"), 5, 41, 57), slider(56));
    EXPECT_EQ(glyphs(screen(), 5, 41, 57), slider(55));
    EXPECT_EQ(launch_settings.sfx_volume, 14);
}

TEST_F(MenuTest, TheSlidersMoveTheKnobOneStepAndStopAtTheEnds) {
    const struct {
        Handler handler;
        int column, row;
        int16_t from, to;
    } cases[] = {
        {sfx_volume_down, 41, 5, 15, 14}, {sfx_volume_up, 57, 5, 14, 15}, {sfx_volume_down, 41, 5, 2, 1},
        {sfx_volume_down, 41, 5, 1, 1},   {sfx_volume_up, 57, 5, 15, 15}, {music_volume_down, 41, 8, 8, 7},
        {music_volume_up, 57, 8, 7, 8},   {music_volume_up, 57, 8, 1, 2}, {music_volume_down, 41, 8, 1, 1},
    };
    for (const auto& c : cases) {
        start(headless::Script().mouse(RELEASE, 1, 1, 0));
        // Row 5 is the sound slider and row 8 the music slider. The reference lets the same
        // variable be set before the drawing and read after the click.
        int16_t& volume = c.row == 5 ? launch_settings.sfx_volume : launch_settings.music_volume;
        volume = c.from;
        draw_menu();
        // Makes sure the drawing took its knob from the volume just set; otherwise the check after
        // the click would prove nothing about a step.
        ASSERT_EQ(glyphs(screen(), c.row, 41, 57), slider(41 + c.from));
        press_left(c.column, c.row);
        c.handler();
        EXPECT_EQ(volume, c.to) << c.column << "," << c.row << " from " << c.from;
        headless::ScreenDump after = screen();
        EXPECT_EQ(glyphs(after, c.row, 41, 57), slider(41 + c.to)) << c.column << "," << c.row << " from " << c.from;
        // All 17 cells are checked, so the cell the knob has left must have the slider's colours
        // too.
        for (int column = 41; column <= 57; ++column) ASSERT_EQ(colours(after, column, c.row), "F/1") << column;
    }
}

TEST_F(MenuTest, TheEnemyBoxesToggleIndependently) {
    // One release for each of the four clicks below: the first handler returns at 600, the next
    // press is made then and let go at 700, and so on. With fewer releases a later handler would
    // find its button still down.
    start(headless::Script()
              .mouse(RELEASE, 1, 1, 0)
              .mouse(RELEASE + 100, 1, 1, 0)
              .mouse(RELEASE + 200, 1, 1, 0)
              .mouse(RELEASE + 300, 1, 1, 0));
    draw_menu();
    press_left(61, 5);
    toggle_no_monsters();
    press_left(61, 7);
    toggle_fast_monsters();
    press_left(61, 9);
    toggle_respawn_monsters();
    headless::ScreenDump all = screen();
    for (int row : {5, 7, 9}) {
        EXPECT_EQ(glyphs(all, row, 61, 61), "√") << row;
        EXPECT_EQ(colours(all, 61, row), "F/0") << row;
    }
    // With flags of 0 or 1, a sum of 3 means that all three are set.
    EXPECT_EQ(launch_settings.no_monsters + launch_settings.fast_monsters + launch_settings.respawn_monsters, 3);
    // A second click on the middle box must clear that box alone.
    press_left(61, 7);
    toggle_fast_monsters();
    EXPECT_EQ(launch_settings.fast_monsters, 0);
    EXPECT_EQ(glyphs(screen(), 7, 61, 61), " ");
    EXPECT_EQ(glyphs(screen(), 5, 61, 61), "√");
    EXPECT_TRUE(pc::mouse_pointer_visible());  // hidden only while writing
}

TEST_F(MenuTest, TheDifficultyEntryWipesEverythingButADigitFromOneToFive) {
    // "0" and "6" lie just outside the range, and Enter, Esc, Up and "x" are no digits. Each has
    // to be dropped with the entry still open, so only the "3" at 1200 ends it.
    start(headless::Script()
              .type(600, "0")
              .dump(650, "after 0")
              .type(700, "6")
              .tap(800, PcKey::Enter)
              .tap(900, PcKey::Esc)
              .tap(1000, PcKey::Up)
              .type(1100, "x")
              .dump(1150, "after x")
              .type(1200, "3"));
    draw_menu();
    // Opens the entry as the D key would, without a mouse press to wait for.
    key_actions.act_difficulty = 1;
    enter_difficulty();
    EXPECT_EQ(launch_settings.skill, 3);
    EXPECT_EQ(now(), 1200u);
    // Each dump comes 50 ms after a refused key: the field is blank again and the cursor is back
    // in its first column.
    for (const char* moment : {"after 0", "after x"}) {
        const headless::ScreenDump& d = host_->dumps.at(moment);
        EXPECT_EQ(glyphs(d, 13, 68, 70), "   ") << moment;
        EXPECT_EQ(d.cursor_column, 68);
        EXPECT_EQ(d.cursor_shape, pc::CURSOR_SHAPE_UNDERLINE) << moment;
        EXPECT_FALSE(d.pointer_visible);
    }
    headless::ScreenDump done = screen();
    EXPECT_EQ(glyphs(done, 13, 68, 70), "3  ");
    // White on black, as the drawing leaves the text colour; no slider has run here to turn it
    // blue.
    EXPECT_EQ(colours(done, 68, 13), "F/0");
    EXPECT_EQ(done.cursor_shape, pc::CURSOR_SHAPE_HIDDEN);
    EXPECT_TRUE(done.pointer_visible);
}

TEST_F(MenuTest, TheDeviceMarkerAlwaysLandsInColumn45) {
    const struct {
        Handler handler;
        int column, row;
        int16_t device;
    } cases[] = {
        {choose_joystick, 44, 11, CONTROL_JOYSTICK}, {choose_joystick, 45, 11, CONTROL_JOYSTICK},
        {choose_mouse, 44, 12, CONTROL_MOUSE},       {choose_mouse, 45, 12, CONTROL_MOUSE},
        {choose_neither, 44, 13, CONTROL_NEITHER},   {choose_neither, 45, 13, CONTROL_NEITHER},
    };
    for (const auto& c : cases) {
        start(headless::Script().mouse(RELEASE, 1, 1, 0).mouse(RELEASE + 100, 1, 1, 0));
        draw_menu();
        // Gives the handler an old marker to remove: the joystick cases start from the mouse, the
        // others from the joystick. This click uses the release at 600, the one under test that at
        // 700.
        press_left(45, c.row == 11 ? 12 : 11);  // another device first
        (c.row == 11 ? choose_mouse : choose_joystick)();
        press_left(c.column, c.row);
        c.handler();
        EXPECT_EQ(launch_settings.control_device, c.device) << c.column << "," << c.row;
        headless::ScreenDump after = screen();
        // Looking at all three rows shows that the new marker is there and the old one is gone.
        for (int row = 11; row <= 13; ++row) {
            EXPECT_EQ(glyphs(after, row, 44, 45), row == c.row ? " ∞" : "  ") << c.column << "," << c.row;
            EXPECT_EQ(colours(after, 45, row), "F/0");
        }
    }
}

TEST_F(MenuTest, EveryRedrawPassPutsTheDeviceBackToNeither) {
    start();
    launch_settings.control_device = CONTROL_MOUSE;
    draw_menu_screen();
    EXPECT_EQ(glyphs(screen(), 12, 44, 45), "  ");  // the drawing leaves the boxes empty
    // With the flag set, choose_neither acts without a click and replaces the mouse setting.
    redraw_menu = 1;
    choose_neither();
    EXPECT_EQ(launch_settings.control_device, CONTROL_NEITHER);
    EXPECT_EQ(glyphs(screen(), 13, 44, 45), " ∞");
    // The same call with the flag clear and no button down must leave the mouse chosen; otherwise
    // every pass would undo the user's choice.
    redraw_menu = 0;
    launch_settings.control_device = CONTROL_MOUSE;
    choose_neither();
    EXPECT_EQ(launch_settings.control_device, CONTROL_MOUSE) << "only a redraw pass or a click";
}

}  // namespace
