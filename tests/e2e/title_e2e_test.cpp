// SPDX-License-Identifier: GPL-2.0-or-later
// The title picture on the shipped launcher in a real terminal emulator:
// the picture fades in, the prompt shows as text, a key leads to the menu,
// and nothing of the picture stays behind.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

const std::string PROMPT = "Press A Key...";

bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }

// A colour the text screen never sends: neither one of the 16 VGA colours
// nor the terminal's default.
bool picture_colour(const e2e::Colour& c) { return !c.is_default && c.vga() < 0; }

int picture_cells(const PtyScreen& s) {
    int count = 0;
    for (int row = 1; row <= s.rows(); ++row)
        for (int column = 1; column <= s.columns(); ++column) {
            e2e::Cell cell = s.cell(column, row);
            if (picture_colour(cell.shown_background()) || picture_colour(cell.shown_foreground())) ++count;
        }
    return count;
}

bool shows_picture(const PtyScreen& s) { return picture_cells(s) > 0; }

// The launcher without "-skip", in a folder of its own, on an xterm.
e2e::Launch title_launch(const TempDir& dir, std::map<std::string, std::string> environment = {}) {
    write_standard_data_file(dir.path());
    e2e::Launch launch;
    launch.directory = dir.path();
    launch.replies = e2e::Replies::xterm();
    launch.environment = std::move(environment);
    return launch;
}

struct TerminalCase {
    const char* name;
    std::map<std::string, std::string> environment;
    friend void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }
};

class TitleE2e : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TitleE2e, PictureFadesInThenAKeyLeadsToAClearMenu) {
    TempDir dir;
    PtyScreen screen(title_launch(dir, GetParam().environment));

    ASSERT_TRUE(screen.wait_until(shows_picture)) << screen.describe();
    EXPECT_FALSE(screen.find_text(PROMPT).has_value()) << "the prompt comes after the fade";
    ASSERT_TRUE(screen.wait_until([](const PtyScreen& s) { return s.find_text(PROMPT).has_value(); }))
        << screen.describe();
    // The picture is across the top of the screen; the prompt near its foot.
    EXPECT_GT(screen.find_text(PROMPT)->row, 20);
    int top_picture = 0;
    for (int column = 20; column <= 60; ++column)
        if (picture_colour(screen.cell(column, 3).shown_background()) ||
            picture_colour(screen.cell(column, 3).shown_foreground()))
            ++top_picture;
    EXPECT_GT(top_picture, 20) << screen.describe();

    screen.send("x");
    ASSERT_TRUE(screen.wait_until(menu_ready)) << screen.describe();
    ASSERT_TRUE(screen.wait_quiet());
    EXPECT_EQ(picture_cells(screen), 0) << screen.describe();
    EXPECT_FALSE(screen.find_text(PROMPT).has_value()) << screen.describe();
}

// Typed during the fade, as on the PC: the first key satisfies the wait and
// the next is discarded, so the menu starts without another key, and the
// arrow, pressed and released long before the menu watches the keys, does
// not move the list.
TEST(TitleTypeAhead, KeysTypedDuringTheFadeAreTheTitlesNotTheMenus) {
    TempDir dir;
    PtyScreen screen(title_launch(dir));
    ASSERT_TRUE(screen.wait_until(shows_picture)) << screen.describe();
    screen.send("x");
    screen.send(e2e::keys::down);
    ASSERT_TRUE(screen.wait_until(menu_ready)) << screen.describe();
    ASSERT_TRUE(screen.wait_quiet(400ms));
    EXPECT_TRUE(screen.has_text(4, 17, "Warp to level: 1 ")) << screen.describe();
}

// Shrunk below 80 by 25 during the fade, the launcher stands still: the fade
// goes on only once the picture can be seen again.
TEST(TitleTooSmall, TheFadeFinishesOnlyWhenItCanBeSeen) {
    TempDir dir;
    PtyScreen screen(title_launch(dir));
    ASSERT_TRUE(screen.wait_until(shows_picture)) << screen.describe();
    screen.resize(80, 24);
    screen.pump(3000ms);  // longer than the whole fade
    EXPECT_FALSE(screen.find_text(PROMPT).has_value()) << screen.describe();
    screen.resize(80, 25);
    ASSERT_TRUE(screen.wait_until(shows_picture)) << screen.describe();
    EXPECT_FALSE(screen.find_text(PROMPT).has_value()) << "the fade ended unseen\n" << screen.describe();
    EXPECT_TRUE(screen.wait_until([](const PtyScreen& s) { return s.find_text(PROMPT).has_value(); }))
        << screen.describe();
}

// In a terminal larger than the screen, nothing that was there before stays
// beside or below the picture.
TEST(TitleInALargerTerminal, PictureClearsTheWholeTerminal) {
    TempDir dir;
    e2e::Launch launch = title_launch(dir);
    launch.columns = 100;
    launch.rows = 30;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", std::string("printf '%98s\\n' leftover; i=0; while [ $i -lt 26 ]; do echo left over; "
                                          "i=$((i+1)); done; exec '") +
                                  e2e::launcher_binary + "'"};
    PtyScreen screen(launch);
    ASSERT_TRUE(screen.wait_until([](const PtyScreen& s) { return s.find_text("left over").has_value(); }))
        << screen.describe();
    ASSERT_TRUE(screen.wait_until(shows_picture)) << screen.describe();
    EXPECT_FALSE(screen.find_text("leftover").has_value()) << screen.describe();
    EXPECT_FALSE(screen.find_text("left over").has_value()) << screen.describe();
}

// User and system time of a process so far, in clock ticks (1/100 s).
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) system = std::stol(field);
    }
    return user + system;
}

// A sixel picture held back while its colours change, when a key ends the
// title: the menu that follows sleeps, and does not poll for the picture's
// moment again and again.
TEST(TitleSixels, AKeyDuringTheFadeLeavesAnIdleMenu) {
    TempDir dir;
    e2e::Launch launch = title_launch(dir);
    launch.replies.primary_attributes = "\x1b[?62;4;22c";
    launch.cell_width_px = 20;
    launch.cell_height_px = 40;
    PtyScreen screen(launch);
    ASSERT_TRUE(screen.wait_until([](const PtyScreen& s) { return s.output().find("\x1bP") != std::string::npos; }))
        << screen.describe();
    screen.pump(300ms);
    screen.send(" ");
    ASSERT_TRUE(screen.wait_until(menu_ready)) << screen.describe();
    ASSERT_TRUE(screen.wait_quiet(400ms));
    long before = cpu_ticks(screen.pid());
    screen.pump(1500ms);
    // Asleep it takes next to nothing; polling without a timeout, all 150.
    EXPECT_LT(cpu_ticks(screen.pid()) - before, 30) << "the idle menu spins";
}

INSTANTIATE_TEST_SUITE_P(Colours, TitleE2e,
                         ::testing::Values(TerminalCase{"colours_256", {{"COLORTERM", ""}}},
                                           TerminalCase{"true_colour", {{"COLORTERM", "truecolor"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
