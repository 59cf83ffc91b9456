// SPDX-License-Identifier: GPL-2.0-or-later
// The harness itself, driven by small shell scripts, so that a failing
// launcher test points at the launcher and not at the terminal it runs in.
#include "e2e/pty_screen.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using e2e::PtyScreen;

// Runs `script` through /bin/sh -c on the default 80 by 25 screen. Without `replies` the terminal
// answers no query, and an empty `stdout_path` leaves standard output on the terminal. The caller
// owns the screen, and destroying it kills a script that still runs.
std::unique_ptr<PtyScreen> shell(const std::string& script, e2e::Replies replies = {},
                                 const std::string& stdout_path = "") {
    e2e::Launch launch;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", script};
    launch.directory = "/";
    launch.replies = replies;
    launch.stdout_path = stdout_path;
    return std::make_unique<PtyScreen>(launch);
}

// Each letter is one cell, so d, a, b, c and e stand in columns 1 to 5 with the colours in force
// when they were printed. ANSI and VGA numbers swap red and blue: 44 is ANSI 4 but VGA 1, and 41
// is ANSI 1 but VGA 4. True colour 170,85,0 is 0xAA5500, VGA 6, and has no palette index.
TEST(PtyScreenTest, ColoursResolveToVgaInEveryForm) {
    auto s = shell(R"(printf 'd\033[33;44ma\033[94;41mb\033[38;2;170;85;0;48;5;1mc\033[1;7me\033[0m')");
    ASSERT_TRUE(s->wait_exit());
    struct Case {
        int column;
        const char* text;
        int foreground, background;
        int foreground_index;
        bool is_default;
    };
    const Case cases[] = {
        {1, "d", 7, 0, -1, true},   // the terminal's default colours
        {2, "a", 6, 1, 3, false},   // ANSI yellow is VGA brown
        {3, "b", 9, 4, 12, false},  // bright foreground 90-97
        {4, "c", 6, 4, -1, false},  // true colour
    };
    for (const Case& c : cases) {
        e2e::Cell cell = s->cell(c.column, 1);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.foreground.vga(), c.foreground) << c.text;
        EXPECT_EQ(cell.background.vga(), c.background) << c.text;
        EXPECT_EQ(cell.foreground.index, c.foreground_index) << c.text;
        EXPECT_EQ(cell.foreground.is_default, c.is_default) << c.text;
        // Bright blue comes from code 94 itself, not from bold.
        EXPECT_FALSE(cell.bold);
    }
    // The e adds only bold and reverse to the colours of c, so its brown foreground, VGA 6, is
    // seen as the background.
    e2e::Cell bold = s->cell(5, 1);
    EXPECT_TRUE(bold.bold && bold.reverse);
    EXPECT_EQ(bold.shown_background().vga(), 6);
    EXPECT_TRUE(s->modes().pen_is_default);
    EXPECT_EQ(s->cursor(), (e2e::Position{6, 1}));
}

TEST(PtyScreenTest, ModesAndKittyFlagsFollowTheOutput) {
    auto s = shell(R"(printf '\033[?25l\033[?1002h\033[?1006h\033[>1u\033[>11u\033[=4;2u\033[31mX'; sleep 5)");
    // X is printed last, so once it shows, every sequence before it has been interpreted. The
    // sleep keeps the program alive for the signal below.
    ASSERT_TRUE(s->wait_for_text(1, 1, "X")) << s->describe();
    e2e::Modes m = s->modes();
    EXPECT_FALSE(m.cursor_visible);
    EXPECT_EQ(m.mouse_reporting, 1002);
    EXPECT_TRUE(m.sgr_mouse);
    EXPECT_FALSE(m.pen_is_default);
    // Two pushes give 1 and 11; then =4;2u adds bit 4 to the top entry only: 11 | 4 = 15.
    EXPECT_EQ(m.kitty_keyboard_flags, (std::vector<int>{1, 15}));
    EXPECT_FALSE(s->exit_status());

    s->signal(SIGTERM);
    auto status = s->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGTERM);
}

TEST(PtyScreenTest, AnswersQueriesAsTheChosenTerminalWould) {
    // The script shows what it was answered, ESC as "E".
    const char* script = R"(stty raw -echo; printf '\033[3;5H\033[?u\033[c\033[6n'; head -c %d | tr '\033' E; exit 3)";
    struct Case {
        const char* name;
        e2e::Replies replies;
        int bytes;
        const char* answer;
    };
    // The count must match the answer exactly, since head waits for that many bytes: 9 for the
    // attributes and 6 for the cursor make 15, and the kitty flags add 5. The xterm case leaves
    // the flags query unanswered.
    const Case cases[] = {
        {"xterm", e2e::Replies::xterm(), 15, "E[?62;22cE[3;5R"},
        {"kitty", e2e::Replies::kitty(), 20, "E[?0uE[?62;22cE[3;5R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[200];
        std::snprintf(text, sizeof text, script, c.bytes);
        auto s = shell(text, c.replies);
        auto status = s->wait_exit();
        ASSERT_TRUE(status) << s->describe();
        EXPECT_EQ(status->code, 3);
        // The script's cursor move names row 3 before column 5; has_text takes the column first.
        EXPECT_TRUE(s->has_text(5, 3, c.answer)) << s->describe();
    }
}

TEST(PtyScreenTest, InputAndResizeReachTheProgram) {
    auto s = shell(R"(stty -icanon -echo; head -c 4 | od -An -c | tr -s ' '; stty size)");
    // Resizing comes before sending because head holds the script until four bytes arrive, so
    // `stty size` runs only after the new size is set.
    s->resize(100, 30);
    s->send(e2e::sgr_mouse(0, 2, 3, true).substr(0, 4));
    ASSERT_TRUE(s->wait_exit());
    EXPECT_NE(s->row_text(1).find("033 [ < 0"), std::string::npos) << s->describe();
    // stty prints rows before columns, the reverse of resize's arguments.
    EXPECT_EQ(s->row_text(2), "30 100") << s->describe();
    EXPECT_EQ(e2e::kitty_key(97, e2e::KeyEvent::release, 5), "\x1b[97;5:3u");
    EXPECT_EQ(e2e::sgr_mouse(0, 44, 11, false), "\x1b[<0;44;11m");
}

TEST(PtyScreenTest, StandardOutputCanGoToAFileWhileTheTerminalStays) {
    TempDir dir;
    auto s = shell("echo out; echo err >&2; tty >&2", {}, dir.file("out.txt"));
    ASSERT_TRUE(s->wait_exit());
    EXPECT_EQ(read_file(dir.file("out.txt")), "out\n");
    EXPECT_EQ(s->row_text(1), "err");
    // tty names the terminal on standard input, so the redirected output does not matter; only the
    // path's start is compared, as the number after it varies.
    EXPECT_EQ(s->row_text(2).rfind("/dev/pts/", 0), 0u) << s->describe();
}

}  // namespace
