// The Run under faults from outside, in a real terminal emulator: a file
// size limit during the DEFAULT.CFG update. After each the terminal is
// plain again, nothing of the launcher's runs on and DEFAULT.CFG has no
// byte changed outside the four lines.
#include "e2e/pty_screen.h"
#include "launch/game_folder.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

const std::string PROMPT = "Press any key continue...";
constexpr const char* GAME_SIGNALS_RECORD = "game-signals.txt";

bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }
bool at_prompt(const PtyScreen& s) { return s.find_text(PROMPT).has_value(); }

void expect_terminal_plain(const PtyScreen& s) {
    EXPECT_TRUE(s.modes().cursor_visible) << s.describe();
    EXPECT_EQ(s.modes().mouse_reporting, 0) << s.describe();
    e2e::LineDiscipline d = s.line_discipline();
    EXPECT_TRUE(d.canonical && d.echo && d.signals) << "raw mode left behind";
}

// The launcher started by a shell that first runs `setup` (a limit, say).
e2e::Launch shell_launch(const std::string& directory, const std::string& setup) {
    e2e::Launch launch;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", setup + " && exec '" + std::string(e2e::launcher_binary) + "' -skip -1"};
    launch.directory = directory;
    return launch;
}

// The ignored-signals mask of a process, from its /proc status line.
unsigned long long ignored_signals(const std::string& status) {
    size_t at = status.find("SigIgn:");
    return at == std::string::npos ? ~0ull : std::strtoull(status.c_str() + at + 7, nullptr, 16);
}

// 988 bytes in 10 lines: the 9 lines of padding take it past 1024 bytes.
std::string ten_long_lines() {
    std::string file = doom_config_lines(9), tenth = "key_straferight\t\t52";
    return file + tenth + std::string(988 - file.size() - tenth.size() - 2, ' ') + "\r\n";
}

TEST(RunFaults, AFileSizeLimitLeavesThePaddingOutSaysSoAndTheGameStillRuns) {
    TempDir dir;
    write_standard_data_file(dir.path());
    const std::string before = ten_long_lines();
    ASSERT_EQ(before.size(), 988u);
    write_file(dir.file("DEFAULT.CFG"), before);
    write_stand_in_game(dir.file("doom2.exe"), dir.path(),
                        "grep SigIgn /proc/$$/status > '" + dir.file(GAME_SIGNALS_RECORD) + "'\nexit 0");
    PtyScreen s(shell_launch(dir.path(), "ulimit -f 1"));
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.send("r");
    ASSERT_TRUE(s.wait_until(at_prompt, 10000ms)) << s.describe();
    EXPECT_EQ(s.row_text(1), "DEFAULT.CFG not saved: File too large") << s.describe();
    // The limit's signal has its default action again in the game.
    EXPECT_EQ(ignored_signals(read_file(dir.file(GAME_SIGNALS_RECORD))) & (1ull << (SIGXFSZ - 1)), 0u)
        << read_file(dir.file(GAME_SIGNALS_RECORD));
    s.send(" ");
    auto status = s.wait_exit(10000ms);
    ASSERT_TRUE(status) << s.describe();
    EXPECT_TRUE(status->exited && status->code == 0) << s.describe();
    expect_terminal_plain(s);
    EXPECT_EQ(read_file(dir.file("DEFAULT.CFG")),
              with_lines(before, {{2, "sfx_volume 15 \n"}, {3, "music_volume 15 \n"}}));
}

}  // namespace
