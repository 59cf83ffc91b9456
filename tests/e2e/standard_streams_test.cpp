// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped launcher started with its standard streams closed: what it
// opens next (the terminal, a display's connection) must not take their
// numbers, or its text would go there.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

// Both texts are required, so a half-drawn screen does not count as the menu.
bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }

// Reads the link Linux keeps for each open descriptor. With the error code overload, a closed
// descriptor gives an empty string instead of an exception, so the comparison with /dev/null
// simply fails.
std::string file_of(pid_t pid, int fd) {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error).string();
}

TEST(StandardStreams, ClosedOnesAreTheNullDeviceWhileTheLauncherRuns) {
    TempDir dir;
    write_standard_data_file(dir.path());
    const struct {
        const char* name;
        std::string closing;
        std::vector<int> closed;
    } cases[] = {
        {"output and errors", "1>&- 2>&-", {1, 2}},
        {"errors alone", "2>&-", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Launch launch;
        launch.program = "/bin/sh";
        // The shell closes the descriptors, and exec then puts the launcher in the same process,
        // so the pid looked up below is the launcher's and not a waiting shell's.
        launch.arguments = {"-c", "exec '" + std::string(e2e::launcher_binary) + "' -skip " + c.closing};
        launch.directory = dir.path();
        PtyScreen s(launch);
        ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
        // Checked before quitting, because the /proc entries go away with the process.
        for (int fd : c.closed) EXPECT_EQ(file_of(s.pid(), fd), "/dev/null") << "fd " << fd;
        s.send("\x1b");
        ASSERT_TRUE(s.wait_for_text(30, 13, "Quit Brakmoor? [Y/N]")) << s.describe();
        s.send("y");
        auto status = s.wait_exit();
        ASSERT_TRUE(status) << s.describe();
        EXPECT_TRUE(status->exited && status->code == 0) << s.describe();
    }
}

}  // namespace
