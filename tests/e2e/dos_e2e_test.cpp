// SPDX-License-Identifier: GPL-2.0-or-later
// A DOS doom2.exe from the shipped launcher in a real terminal emulator: the
// real DOSBox (on SDL's dummy drivers) gets the terminal like any game, and
// the launcher takes it back after; or the start fails and says why.
#include "e2e/pty_screen.h"
#include "launch/game_folder.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

// Drives the launcher through a pseudo-terminal, with a small DOS program in place of the game,
// and checks what is left once it exits. Each test starts the menu in a fresh game folder, waits
// until two known texts are drawn, sends "r", and passes the screen to expect_ended. RECORD.TXT,
// looked for in the game folder, shows whether the DOS program ran and with which arguments.
bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }

class DosE2e : public ::testing::Test {
protected:
    void SetUp() override {
        write_standard_data_file(dir.path());
        write_file(dir.file("DEFAULT.CFG"), doom_default_config());
        std::filesystem::copy_file(DOS_STAND_IN, dir.file("DOOM2.EXE"));
    }

    PtyScreen start_menu(std::map<std::string, std::string> environment) {
        e2e::Launch launch;
        launch.arguments = {"-skip", "-1"};
        launch.directory = dir.path();
        // Set last, so it replaces a HOME from the caller and the real home stays out of the test.
        environment["HOME"] = home.path();
        launch.environment = std::move(environment);
        return PtyScreen(launch);
    }

    // A failed ASSERT leaves only this helper, not the test that called it.
    static void expect_ended(PtyScreen& s, int code) {
        auto status = s.wait_exit();
        ASSERT_TRUE(status) << s.describe();
        EXPECT_TRUE(status->exited);
        EXPECT_EQ(status->code, code);
        EXPECT_TRUE(s.modes().cursor_visible) << s.describe();
        e2e::LineDiscipline d = s.line_discipline();
        EXPECT_TRUE(d.canonical && d.echo && d.signals) << "raw mode left behind";
    }

    TempDir dir, home;
};

TEST_F(DosE2e, DosboxRunsTheGameAndTheLauncherTakesTheTerminalBack) {
    PtyScreen s = start_menu({{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.send("r");
    // DOSBox has to start and finish before the prompt appears, hence the 30 seconds.
    ASSERT_TRUE(
        s.wait_until([](const PtyScreen& p) { return p.find_text("Press any key continue...").has_value(); }, 30000ms))
        << s.describe();
    std::string record = read_file(dir.file("RECORD.TXT"));
    // Compares from the second byte up to the first carriage return: the 36 characters expected
    // put that return at index 37.
    EXPECT_EQ(record.substr(1, record.find('\r') - 1), " -file brakmoo2.wad -warp 1 -skill 1");
    s.send(" ");
    expect_ended(s, 0);
    EXPECT_EQ(s.row_text(1), "QKM Brakmoor Launcher") << s.describe();
}

TEST_F(DosE2e, WithoutADisplayTheErrorStaysOnTheScreen) {
    PtyScreen s = start_menu({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.send("r");
    expect_ended(s, 1);
    EXPECT_EQ(s.row_text(1), "doom2.exe is a DOS program for DOSBox: no display for its window") << s.describe();
    EXPECT_EQ(s.row_text(2), "error running doom2.exe!") << s.describe();
    // No record means the program was never run.
    EXPECT_FALSE(std::filesystem::exists(dir.file("RECORD.TXT")));
}

}  // namespace
