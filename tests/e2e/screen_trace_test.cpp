// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped launcher inside GNU screen, seen through a real terminal: its
// window's title and hardstatus, both shown on screen's own status line,
// stay as they were while it runs and after it ends.
#include "e2e/gnu_screen.h"
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using namespace std::chrono_literals;

using e2e::GNU_SCREEN;

// screen's status line on the terminal's last row: the window's hardstatus
// (which an APC string sets) and its title.
constexpr const char* SCREEN_RC =
    "startup_message off\n"
    "hardstatus alwayslastline \"[%h][%t]\"\n";

// A screen session of its own, ended however the test ends.
class ScreenSession {
public:
    explicit ScreenSession(const TempDir& dir)
        : name_("brk2lnch-e2e-" + std::to_string(getpid())), sockets_(dir.file("screens")) {
        mkdir(sockets_.c_str(), 0700);
        write_file(dir.file("screenrc"), SCREEN_RC);
        e2e::Launch launch;
        launch.program = GNU_SCREEN;
        launch.directory = dir.path();
        launch.rows = 26;  // 25 for the window, one for the status line
        launch.environment = {{"SCREENDIR", sockets_}, {"SHELL", "/bin/sh"}};
        // The shell waits for a line, so that the status line is seen before.
        std::string command =
            std::string("read go; '") + e2e::launcher_binary + "' -skip; echo \"exit status $?\"; exec sleep 600";
        launch.arguments = {"-c", dir.file("screenrc"), "-S", name_, "-t", "game", "/bin/sh", "-c", command};
        terminal_ = std::make_unique<e2e::PtyScreen>(launch);
    }
    ~ScreenSession() { e2e::quit_screen_session(sockets_, name_); }
    e2e::PtyScreen& terminal() { return *terminal_; }

private:
    std::string name_;
    std::string sockets_;
    std::unique_ptr<e2e::PtyScreen> terminal_;
};

TEST(ScreenTest, LauncherLeavesTitleAndStatusLineAsTheyWere) {
    if (access(GNU_SCREEN, X_OK) != 0) GTEST_SKIP() << "GNU screen is not installed";
    TempDir dir;
    write_standard_data_file(dir.path());
    ScreenSession session(dir);
    e2e::PtyScreen& s = session.terminal();
    const std::string status = "[][game]";
    ASSERT_TRUE(s.wait_for_text(1, 26, status)) << s.describe();

    s.send("\r");
    ASSERT_TRUE(s.wait_for_text(4, 17, "Warp to level: 1   Control:")) << s.describe();
    s.wait_quiet();
    EXPECT_EQ(s.row_text(26), status) << "while the menu runs\n" << s.describe();

    s.click(5, 1);  // [X]
    ASSERT_TRUE(s.wait_for_text(30, 13, "Quit Brakmoor? [Y/N]")) << s.describe();
    s.send("y");
    ASSERT_TRUE(s.wait_until([](const e2e::PtyScreen& p) { return p.find_text("exit status 0").has_value(); }))
        << s.describe();
    s.wait_quiet();
    EXPECT_EQ(s.row_text(26), status) << "after the launcher ended\n" << s.describe();
}

}  // namespace
