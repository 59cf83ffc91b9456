// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped launcher as a job of a shell with job control: stopped with
// SIGTSTP at each of its waits, it leaves the shell a plain terminal; brought
// back with fg, it takes the terminal again and paints over what the shell
// wrote meanwhile.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <functional>
#include <memory>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

constexpr const char* STOPPED_MARK = "launcher-stopped";

bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }
bool at_title(const PtyScreen& s) { return s.find_text("Press A Key...").has_value(); }
bool at_quit_question(const PtyScreen& s) { return s.has_text(30, 13, "Quit Brakmoor? [Y/N]"); }
bool at_difficulty_entry(const PtyScreen& s) {
    return menu_ready(s) && s.text(68, 13, 3) == "   " && s.cursor() == e2e::Position{68, 13} &&
           s.modes().cursor_visible;
}

// The shell's only child: the launcher it started as a job.
pid_t launcher_of(pid_t shell) {
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    pid_t child = -1;
    children >> child;
    return child;
}

struct Wait {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys_to_reach;  // from the menu
    std::function<bool(const PtyScreen&)> shown;
    std::string key_after;                          // a key that still works
    std::function<bool(const PtyScreen&)> reached;  // and where it leads
};

TEST(JobControl, StoppedAndContinuedAtEachWaitTheLauncherGivesTheTerminalBackAndTakesItAgain) {
    const Wait waits[] = {
        {"the title", {}, "", at_title, " ", menu_ready},
        {"the menu", {"-skip"}, "", menu_ready, "\x1b", at_quit_question},
        {"the quit question", {"-skip"}, "\x1b", at_quit_question, "n", menu_ready},
        {"the difficulty entry",
         {"-skip"},
         "d",
         at_difficulty_entry,
         "4",
         [](const PtyScreen& p) { return p.has_text(68, 13, "4") && !p.modes().cursor_visible; }},
    };
    for (const Wait& wait : waits) {
        SCOPED_TRACE(wait.name);
        TempDir dir;
        write_standard_data_file(dir.path());
        std::string command = "set -m; '" + std::string(e2e::launcher_binary) + "'";
        for (const std::string& argument : wait.arguments) command += " " + argument;
        command += std::string("; echo; echo ") + STOPPED_MARK + "; read answer; fg";
        e2e::Launch launch;
        launch.program = "/bin/bash";
        launch.arguments = {"-c", command};
        launch.directory = dir.path();
        launch.replies = e2e::Replies::xterm();
        PtyScreen s(launch);
        ASSERT_TRUE(s.wait_until(wait.keys_to_reach.empty() ? wait.shown : menu_ready)) << s.describe();
        s.send(wait.keys_to_reach);
        ASSERT_TRUE(s.wait_until(wait.shown)) << s.describe();
        s.wait_quiet();

        ASSERT_EQ(kill(launcher_of(s.pid()), SIGTSTP), 0);
        ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.find_text(STOPPED_MARK).has_value(); }))
            << s.describe();
        e2e::Modes given_back = s.modes();
        EXPECT_EQ(given_back.mouse_reporting, 0) << s.describe();
        EXPECT_TRUE(given_back.cursor_visible) << s.describe();
        e2e::LineDiscipline cooked = s.line_discipline();
        EXPECT_TRUE(cooked.canonical && cooked.echo && cooked.signals) << "raw mode left to the shell";

        s.send("\n");  // the shell's fg
        EXPECT_TRUE(s.wait_until([&](const PtyScreen& p) { return !p.find_text(STOPPED_MARK) && wait.shown(p); }))
            << "not painted over\n"
            << s.describe();
        e2e::LineDiscipline raw = s.line_discipline();
        EXPECT_FALSE(raw.canonical || raw.echo || raw.signals) << "the terminal was not taken again";
        EXPECT_NE(s.modes().mouse_reporting, 0) << s.describe();

        s.send(wait.key_after);
        EXPECT_TRUE(s.wait_until(wait.reached)) << s.describe();
    }
}

// SIGSTOP reaches no handler, so the terminal's modes stay on while the
// launcher stands still: continued, it does not push the kitty keyboard
// flags a second time, and at the end the terminal's stack is as before.
TEST(JobControl, AStopNoHandlerSawLeavesTheKeyboardFlagsPushedOnce) {
    TempDir dir;
    write_standard_data_file(dir.path());
    e2e::Launch launch;
    launch.arguments = {"-skip"};
    launch.directory = dir.path();
    launch.replies = e2e::Replies::kitty();
    PtyScreen s(launch);
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.wait_quiet();
    ASSERT_EQ(kill(s.pid(), SIGSTOP), 0);
    s.pump(200ms);
    ASSERT_EQ(kill(s.pid(), SIGCONT), 0);
    s.wait_quiet();
    EXPECT_EQ(s.modes().kitty_keyboard_flags.size(), 1u) << s.describe();
    s.send(e2e::kitty_key(27) + e2e::kitty_key(27, e2e::KeyEvent::release));
    ASSERT_TRUE(s.wait_until(at_quit_question)) << s.describe();
    s.send(e2e::kitty_key('y') + e2e::kitty_key('y', e2e::KeyEvent::release));
    ASSERT_TRUE(s.wait_exit()) << s.describe();
    EXPECT_TRUE(s.modes().kitty_keyboard_flags.empty()) << s.describe();
}

}  // namespace
