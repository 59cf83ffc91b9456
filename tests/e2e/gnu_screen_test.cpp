// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped launcher inside GNU screen, inside a terminal emulator: screen
// speaks no kitty keyboard protocol, and with a mouse mode on it holds a lone
// ESC back until the next key comes, then sends both in one read.
#include "e2e/gnu_screen.h"
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

using e2e::GNU_SCREEN;

class ScreenSession {
public:
    explicit ScreenSession(std::string sockets)
        : sockets_(std::move(sockets)), name_("brk2lnch-e2e-" + std::to_string(getpid())) {}
    ~ScreenSession() { e2e::quit_screen_session(sockets_, name_); }
    const std::string& name() const { return name_; }

private:
    std::string sockets_;
    std::string name_;
};

bool shows_level(const PtyScreen& s, int level) {
    auto at = s.find_text("Warp to level: " + std::to_string(level) + "   Control:");
    return at.has_value();
}

TEST(GnuScreenTest, MenuKeysAndEscThenYInsideGnuScreen) {
    if (access(GNU_SCREEN, X_OK) != 0) GTEST_SKIP() << "GNU screen is not installed";
    TempDir dir;
    write_standard_data_file(dir.path());
    std::string sockets = dir.file("sockets");
    ASSERT_EQ(mkdir(sockets.c_str(), 0700), 0);

    ScreenSession session(sockets);
    e2e::Launch launch;
    launch.program = GNU_SCREEN;
    // The shell goes on after the launcher, so that the window stays.
    launch.arguments = {"-S",
                        session.name(),
                        "-c",
                        "/dev/null",
                        "/bin/sh",
                        "-c",
                        std::string("'") + e2e::launcher_binary + "' -skip; echo \"exit status $?\"; exec sleep 600"};
    launch.directory = dir.path();
    launch.columns = 90;
    launch.rows = 30;
    launch.environment = {{"SCREENDIR", sockets}, {"SHELL", "/bin/sh"}};
    launch.replies = e2e::Replies::xterm();
    PtyScreen s(launch);

    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.find_text("[X]───") && shows_level(p, 1); }))
        << s.describe();
    s.wait_quiet();
    EXPECT_GE(s.modes().mouse_reporting, 1000) << "screen did not pass the mouse on";

    s.send(e2e::keys::down);
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return shows_level(p, 2); })) << s.describe();
    s.send(e2e::keys::page_down);
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return shows_level(p, 3); })) << s.describe();

    // Screen keeps the Esc until the y comes: the two must still be two keys.
    s.send(e2e::keys::escape);
    s.pump(500ms);
    s.send("y");
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.find_text("exit status").has_value(); }))
        << s.describe();
    s.wait_quiet();
    auto status = s.find_text("exit status");
    EXPECT_EQ(s.row_text(status->row), "exit status 0") << s.describe();
    EXPECT_EQ(s.row_text(status->row - 2), "QKM Brakmoor Launcher") << s.describe();
    EXPECT_EQ(s.row_text(status->row - 1), "DRX Brakmoor for id Software's DOOM");

    // What the launcher set, screen has put back on the terminal outside.
    e2e::Modes m = s.modes();
    EXPECT_TRUE(m.cursor_visible) << s.describe();
    EXPECT_EQ(m.mouse_reporting, 0) << s.describe();
}

}  // namespace
