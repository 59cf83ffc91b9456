// SPDX-License-Identifier: GPL-2.0-or-later
// The Run path of the shipped launcher in a real terminal emulator: R, the
// banner, a stand-in doom2.exe that gets the terminal as a program expects
// it, the prompt, a key, and the menu again, the end under "-1", or the error.
#include "e2e/pty_screen.h"
#include "launch/game_folder.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

const std::string PROMPT = "Press any key continue...";
const char* GAME_TERMINAL_RECORD = "game-terminal.txt";

// The last things a full redraw pass writes: the Neither marker and the status line.
bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }

class LaunchE2e : public ::testing::Test {
protected:
    void SetUp() override {
        write_standard_data_file(dir.path());
        write_file(dir.file("DEFAULT.CFG"), doom_default_config());
    }

    std::unique_ptr<PtyScreen> start_menu(std::vector<std::string> arguments,
                                          std::map<std::string, std::string> environment = {},
                                          e2e::Replies replies = {}) {
        e2e::Launch launch;
        launch.arguments = std::move(arguments);
        launch.directory = dir.path();
        launch.environment = std::move(environment);
        launch.replies = replies;
        auto s = std::make_unique<PtyScreen>(launch);
        EXPECT_TRUE(s->wait_until(menu_ready)) << s->describe();
        EXPECT_TRUE(s->wait_quiet());
        return s;
    }

    // R, the banner, the game and the prompt where the game left the cursor.
    // Returns the prompt's place.
    e2e::Position run_game(PtyScreen& s) {
        s.send("r");
        EXPECT_TRUE(s.wait_for_text(29, 13, "Running Brakmoor......")) << s.describe();
        EXPECT_TRUE(s.wait_until([](const PtyScreen& p) { return p.find_text(PROMPT).has_value(); })) << s.describe();
        EXPECT_EQ(read_file(dir.file(GAME_ARGUMENTS_RECORD)), "-file\nbrakmoo2.wad\n-warp\n1\n-skill\n1\n");
        return s.find_text(PROMPT).value_or(e2e::Position{});
    }

    static void expect_terminal_restored(const PtyScreen& s) {
        EXPECT_TRUE(s.modes().cursor_visible) << s.describe();
        EXPECT_EQ(s.modes().mouse_reporting, 0) << s.describe();
        e2e::LineDiscipline d = s.line_discipline();
        EXPECT_TRUE(d.canonical && d.echo && d.signals) << "raw mode left behind";
    }

    TempDir dir;
};

TEST_F(LaunchE2e, TheGameGetsAPlainTerminalAndThePlayerComesBackToTheMenu) {
    write_stand_in_game(dir.file("doom2.exe"), dir.path(),
                        "stty -a > '" + dir.file(GAME_TERMINAL_RECORD) + "'\nexit 3");
    auto s = start_menu({"-skip"}, {{GAME_MARK_VARIABLE, "through the terminal"}});
    // This game writes nothing: the prompt alone on the screen cleared of the banner.
    EXPECT_EQ(run_game(*s), (e2e::Position{1, 1}));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(s->row_text(row), "") << s->describe();
    EXPECT_EQ(read_file(dir.file(GAME_MARK_RECORD)), "through the terminal\n");
    std::string terminal = read_file(dir.file(GAME_TERMINAL_RECORD));
    EXPECT_NE(terminal.find("icanon"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("-icanon"), std::string::npos) << "the game got a raw terminal\n" << terminal;
    EXPECT_EQ(terminal.find("-echo "), std::string::npos) << terminal;

    s->send(" ");
    EXPECT_TRUE(s->wait_until(menu_ready)) << s->describe();
    EXPECT_FALSE(s->exit_status());
}

// The game starts at the top left of the cleared screen, and the prompt
// follows what it wrote.
TEST_F(LaunchE2e, TheGameWritesFromTheTopLeftAndThePromptFollowsIt) {
    write_stand_in_game(dir.file("doom2.exe"), dir.path(), "echo 'the game was here'");
    auto s = start_menu({"-skip"}, {}, e2e::Replies::xterm());
    EXPECT_EQ(run_game(*s), (e2e::Position{1, 2}));
    EXPECT_EQ(s->row_text(1), "the game was here") << s->describe();
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(s->row_text(row), "") << s->describe();
}

TEST_F(LaunchE2e, UnderRunOnceTheKeyAfterTheGameEndsTheLauncher) {
    write_stand_in_game(dir.file("doom2.exe"), dir.path(), "kill -KILL $$");
    auto s = start_menu({"-skip", "-1"});
    EXPECT_EQ(run_game(*s), (e2e::Position{1, 1}));
    s->send(" ");
    auto status = s->wait_exit();
    ASSERT_TRUE(status) << s->describe();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(s->row_text(1), "QKM Brakmoor Launcher") << s->describe();
    expect_terminal_restored(*s);
}

// Without doom2.exe and without an engine of the machine's (its /usr/games
// out of sight in a mount namespace of the launcher's own, which needs root).
TEST_F(LaunchE2e, NoGameInTheFolderEndsWithTheErrorEvenWithOneOnThePath) {
    if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace to hide /usr/games in";
    TempDir elsewhere;
    write_stand_in_game(elsewhere.file("doom2.exe"), elsewhere.path());
    const char* path = std::getenv("PATH");
    e2e::Launch launch;
    launch.program = "/usr/bin/unshare";
    launch.arguments = {
        "-m", "sh", "-c", "mount -t tmpfs none /usr/games && exec \"$0\" \"$@\"", e2e::launcher_binary, "-skip"};
    launch.directory = dir.path();
    launch.environment = {{"PATH", elsewhere.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")}};
    PtyScreen s(launch);
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.send("r");
    auto status = s.wait_exit();
    ASSERT_TRUE(status) << s.describe();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(s.row_text(1) + s.row_text(2),
              "no doom2.exe in this folder, and no DOOM engine installed (Debian packages chocolate-doom, crispy-doom, "
              "dsda-doom, woof-doom)")
        << s.describe();
    EXPECT_EQ(s.row_text(3), "error running doom2.exe!") << s.describe();
    expect_terminal_restored(s);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file(GAME_ARGUMENTS_RECORD)));
    EXPECT_NE(read_file(dir.file("DEFAULT.CFG")), doom_default_config());
}

// Started with SIGCHLD ignored (trap '' CHLD), the system reaps the game
// and tells nobody: the launcher still sees its end and goes on.
TEST_F(LaunchE2e, SigchldIgnoredByWhatStartedTheLauncherStillEndsTheWait) {
    write_stand_in_game(dir.file("doom2.exe"), dir.path(), "exit 0");
    e2e::Launch launch;
    launch.program = "/bin/bash";  // dash's trap leaves SIGCHLD as it was
    launch.arguments = {"-c", "trap '' CHLD; exec '" + std::string(e2e::launcher_binary) + "' -skip -1"};
    launch.directory = dir.path();
    PtyScreen s(launch);
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    EXPECT_EQ(run_game(s), (e2e::Position{1, 1}));
    s.send(" ");
    auto status = s.wait_exit();
    ASSERT_TRUE(status) << s.describe();
    EXPECT_TRUE(status->exited && status->code == 0) << s.describe();
    expect_terminal_restored(s);
}

// Ctrl-C and Ctrl-\ typed during the game reach the whole foreground
// process group: they end the game, as they would without the launcher,
// and the launcher goes on to its prompt.
TEST_F(LaunchE2e, InterruptKeysDuringTheGameEndOnlyTheGame) {
    const std::string SURVIVED = "game-survived.txt";
    // "playing" comes from the process that then sleeps, after its own start:
    // a key sent while the shell still forks could reach a child that has the
    // shell's handler and then starts sleep unharmed.
    write_stand_in_game(dir.file("doom2.exe"), dir.path(),
                        "perl -e '$| = 1; print \"playing\\n\"; sleep 20'; echo > '" + dir.file(SURVIVED) + "'");
    for (std::string_view key : {e2e::keys::ctrl_c, std::string_view("\x1c")}) {
        SCOPED_TRACE(static_cast<int>(key[0]));
        auto s = start_menu({"-skip"});
        s->send("r");
        ASSERT_TRUE(s->wait_for_text(1, 1, "playing")) << s->describe();
        s->send(key);
        EXPECT_TRUE(s->wait_until([](const PtyScreen& p) { return p.find_text(PROMPT).has_value(); })) << s->describe();
        EXPECT_FALSE(s->exit_status()) << s->describe();
        EXPECT_FALSE(std::filesystem::exists(dir.file(SURVIVED)));
        s->send(" ");
        EXPECT_TRUE(s->wait_until(menu_ready)) << s->describe();
    }
}

// A game that leaves its modes on: the prompt stands on the main screen
// where the game's last line ended, and the shell gets a plain terminal.
TEST_F(LaunchE2e, ModesTheGameLeftOnAreTurnedOffAfterIt) {
    write_stand_in_game(
        dir.file("doom2.exe"), dir.path(),
        "echo 'on the main screen'\n"
        "printf '\\033[?1049h\\033[?1000h\\033[?1006h\\033[?2004h\\033[?1h\\033=\\033[31;44m\\033[?25l'\n"
        "echo 'on the alternate screen'");
    auto s = start_menu({"-skip", "-1"}, {}, e2e::Replies::xterm());
    // Under the main screen's line: where the game left that screen's cursor
    // (a terminal with a saved cursor for each screen) or the other's.
    e2e::Position prompt = run_game(*s);
    EXPECT_EQ(prompt.column, 1);
    EXPECT_TRUE(prompt.row == 2 || prompt.row == 3) << s->describe();
    EXPECT_EQ(s->row_text(1), "on the main screen") << s->describe();
    EXPECT_FALSE(s->modes().alternate_screen) << s->describe();
    s->send(" ");
    auto status = s->wait_exit();
    ASSERT_TRUE(status) << s->describe();
    e2e::Modes modes = s->modes();
    EXPECT_FALSE(modes.alternate_screen) << s->describe();
    for (int mode : {1, 1000, 1002, 1003, 1006, 2004}) EXPECT_FALSE(modes.private_modes[mode]) << "mode " << mode;
    EXPECT_EQ(s->row_text(1), "QKM Brakmoor Launcher") << s->describe();
    expect_terminal_restored(*s);
}

}  // namespace
