// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher on a slow link: what the screen shows in the end is the
// launcher's newest state, however many changes the link could not carry
// in between, and no query's answer leaks out after the launcher ends. On a
// far link (late answers) the frames keep coming as the answers do.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

TEST(SlowLink, KeysFasterThanTheLinkEndOnTheNewestStateInFewerFrames) {
    TempDir dir;
    write_standard_data_file(dir.path());
    e2e::Launch launch;
    launch.arguments = {"-skip"};
    launch.directory = dir.path();
    launch.replies = e2e::Replies::xterm();
    launch.link_bytes_per_second = 400;
    PtyScreen s(launch);
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.has_text(45, 13, "∞"); }, 60s)) << s.describe();
    ASSERT_TRUE(s.wait_quiet(500ms, 60s));
    auto at_level = [&](int level) {
        std::string status = "Warp to level: " + std::to_string(level) + " ";
        return s.wait_until([&](const PtyScreen& p) { return p.has_text(4, 17, status); }, 60s) &&
               s.wait_quiet(500ms, 60s);
    };
    // Eight Downs each waited for, then eight at once.
    const int downs = 8;
    size_t before = s.output().size();
    for (int i = 1; i <= downs; ++i) {
        s.send(e2e::keys::down);
        ASSERT_TRUE(at_level(1 + i)) << s.describe();
    }
    size_t one_by_one = s.output().size() - before;
    before = s.output().size();
    for (int i = 0; i < downs; ++i) s.send(e2e::keys::down);
    ASSERT_TRUE(at_level(1 + 2 * downs)) << s.describe();
    EXPECT_TRUE(s.has_text(4, 4, "Level 17 ")) << "the list scrolled with the last key\n" << s.describe();
    // The changes the link could not carry in time were never sent.
    EXPECT_LT(s.output().size() - before, one_by_one * 3 / 4) << "one by one: " << one_by_one << " bytes";

    s.send(e2e::keys::escape);
    ASSERT_TRUE(s.wait_for_text(30, 13, "Quit Brakmoor? [Y/N]", 60s)) << s.describe();
    s.send("y");
    ASSERT_TRUE(s.wait_exit(20s)) << s.describe();
    s.pump(300ms);
    EXPECT_EQ(s.row_text(1), "QKM Brakmoor Launcher") << s.describe();
    EXPECT_EQ(s.row_text(3), "") << "an answer reached the shell\n" << s.describe();
}

// A terminal far away (its answers 150 ms late, past the probe's window) is
// not a slow one: the fade still goes out step after step, as fast as the
// answers come back, rather than only once its colours have settled.
TEST(FarTerminal, TheFadeGoesOutStepByStep) {
    TempDir dir;
    write_standard_data_file(dir.path());
    e2e::Launch launch;
    launch.directory = dir.path();
    launch.replies = e2e::Replies::xterm();
    launch.answer_delay_ms = 150;
    PtyScreen s(launch);
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.output().find("\x1b[48;5;") != std::string::npos; }))
        << s.describe();
    size_t first = s.output().find("\x1b[48;5;");
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.find_text("Press A Key...").has_value(); }))
        << s.describe();
    // Each frame goes out with a device attributes query after it.
    int frames = 0;
    for (size_t at = s.output().find("\x1b[c", first); at != std::string::npos; at = s.output().find("\x1b[c", at + 1))
        ++frames;
    // About 13 fit with answers 150 ms late; a host that waits for the fade
    // to end sends one. A loaded machine may send fewer than 13.
    EXPECT_GE(frames, 4) << "frames during the 2 s fade";
}

}  // namespace
