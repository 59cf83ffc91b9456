// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped launcher in a real terminal emulator: what the player sees,
// keys and clicks as a terminal sends them, and the terminal left clean on
// every way out.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string TOP_ROW = "┌" + repeat("─", 2) + "[X]" + repeat("─", 27) + "> Brakmoor 2 <" + repeat("─", 32) + "┐";
const std::string BOTTOM_ROW = "└" + repeat("─", 68) + "[Run]" + repeat("─", 5) + "┘";

std::string status_prefix(int level) { return "Warp to level: " + std::to_string(level) + "   Control: "; }

// The last things a full redraw pass writes: the Neither marker and the status line.
bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, status_prefix(1)) && s.has_text(45, 13, "∞"); }

bool shows_level(const PtyScreen& s, int level) {
    return s.has_text(4, 17, status_prefix(level)) && s.has_text(4, 4, "Level " + std::to_string(level) + " ");
}

// Every part of the terminal a program may change and must give back.
void expect_terminal_restored(const PtyScreen& s) {
    e2e::Modes m = s.modes();
    EXPECT_TRUE(m.cursor_visible) << s.describe();
    EXPECT_EQ(m.mouse_reporting, 0) << s.describe();
    EXPECT_TRUE(m.kitty_keyboard_flags.empty()) << s.describe();
    EXPECT_TRUE(m.pen_is_default) << "colours or attributes left in force\n" << s.describe();
    e2e::LineDiscipline d = s.line_discipline();
    EXPECT_TRUE(d.canonical && d.echo && d.signals) << "raw mode left behind";
}

class TerminalTest : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { write_standard_data_file(dir.path()); }

    std::unique_ptr<PtyScreen> start(std::vector<std::string> arguments, e2e::Replies replies = {}, int columns = 80,
                                     int rows = 25, std::map<std::string, std::string> environment = {}) {
        e2e::Launch launch;
        launch.arguments = std::move(arguments);
        launch.directory = dir.path();
        launch.replies = replies;
        launch.columns = columns;
        launch.rows = rows;
        launch.environment = std::move(environment);
        return std::make_unique<PtyScreen>(launch);
    }

    std::unique_ptr<PtyScreen> start_menu(e2e::Replies replies = {},
                                          std::map<std::string, std::string> environment = {}) {
        auto s = start({"-skip"}, replies, 80, 25, std::move(environment));
        EXPECT_TRUE(s->wait_until(menu_ready)) << s->describe();
        EXPECT_TRUE(s->wait_quiet());
        return s;
    }
};

TEST_F(TerminalTest, EndsBeforeTheMenuLeaveTheirTextAndAPlainTerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool data_file;
        int exit_code;
        int row;
        const char* text;
        e2e::Position cursor;
    };
    const Case cases[] = {
        {"help", {"-?"}, true, 0, 3, "QKM Brakmoor launcher", {1, 15}},
        {"help with other options", {"-1", "-?", "-skip"}, true, 0, 14, " You can also use the mouse", {1, 15}},
        // The message has no line end; the shell's prompt must still start a line.
        {"no data file", {"-skip"}, false, 1, 1, "brk2lnch.dat not found!", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.data_file) std::remove(dir.file("brk2lnch.dat").c_str());
        auto s = start(c.arguments);
        auto status = s->wait_exit();
        ASSERT_TRUE(status) << s->describe();
        EXPECT_TRUE(status->exited);
        EXPECT_EQ(status->code, c.exit_code);
        EXPECT_EQ(s->row_text(c.row), c.text) << s->describe();
        EXPECT_EQ(s->cursor(), c.cursor) << s->describe();
        expect_terminal_restored(*s);
    }
}

TEST_F(TerminalTest, MenuShowsTheDrawingWithThePointerInTheCorner) {
    auto s = start_menu();
    EXPECT_EQ(s->row_text(1), TOP_ROW) << s->describe();
    EXPECT_EQ(s->row_text(24), BOTTOM_ROW);
    EXPECT_EQ(s->text(4, 17, 68), status_prefix(1) + " Neither   Enemies: " + std::string(20, ' '));
    EXPECT_EQ(s->text(41, 5, 17), "-" + repeat("─", 14) + "■+");
    EXPECT_TRUE(s->has_text(35, 4, "▲"));
    EXPECT_TRUE(s->has_text(35, 14, "▼"));
    EXPECT_TRUE(s->has_text(7, 21, "█  KM   Brakmoor Launcher"));
    EXPECT_TRUE(s->has_text(44, 20, "PGDN, ↓"));

    // The pointer starts on the top-left cell: its character kept, its colours inverted.
    e2e::Cell pointer = s->cell(1, 1);
    e2e::Cell plain = s->cell(2, 1);
    EXPECT_EQ(pointer.text, "┌");
    EXPECT_NE(pointer.shown_foreground().rgb(), plain.shown_foreground().rgb());
    EXPECT_NE(pointer.shown_background().rgb(), plain.shown_background().rgb());

    e2e::Modes m = s->modes();
    EXPECT_FALSE(m.cursor_visible);
    EXPECT_GE(m.mouse_reporting, 1000);
    EXPECT_TRUE(m.sgr_mouse);
    e2e::LineDiscipline d = s->line_discipline();
    EXPECT_FALSE(d.canonical || d.echo || d.signals) << "the terminal is not in raw mode";
}

TEST_F(TerminalTest, MenuColoursAreTheVgaColoursInEachColourMode) {
    struct Mode {
        const char* name;
        std::map<std::string, std::string> environment;
        bool indexed;
        bool answers_sgr_status = false;
        bool palette = false;              // sent as 256-colour entries
        const char* termcap_colours = "";  // XTGETTCAP's colors
    };
    const Mode modes[] = {
        {"16 colours", {{"TERM", "xterm"}}, true},
        {"256 colours", {}, true, false, true},
        {"true colour", {{"COLORTERM", "truecolor"}}, false},
        {"true colour as the terminal answers", {}, false, true},
        // terminfo says 8 for TERM=xterm; the terminal says 256.
        {"256 colours as the terminal says", {{"TERM", "xterm"}}, true, false, true, "256"},
    };
    struct ColourCase {
        int column, row;
        int foreground, background;
    };
    const ColourCase colours[] = {
        {2, 1, 14, 1},    // outer frame
        {3, 4, 15, 1},    // list box frame
        {4, 4, 15, 4},    // the selected level on red
        {4, 5, 15, 0},    // list window
        {39, 3, 10, 1},   // settings box
        {41, 4, 15, 1},   // settings label
        {45, 13, 15, 0},  // the Neither marker
        {7, 21, 9, 0},    // banner
        {4, 17, 14, 0},   // status line
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        e2e::Replies replies;
        replies.sgr_status = mode.answers_sgr_status;
        replies.termcap_colours = mode.termcap_colours;
        auto s = start_menu(replies, mode.environment);
        for (const ColourCase& c : colours) {
            e2e::Cell cell = s->cell(c.column, c.row);
            EXPECT_EQ(cell.shown_foreground().vga(), c.foreground) << "at " << c.column << "," << c.row;
            EXPECT_EQ(cell.shown_background().vga(), c.background) << "at " << c.column << "," << c.row;
            EXPECT_EQ(cell.foreground.index >= 0, mode.indexed) << "at " << c.column << "," << c.row;
            EXPECT_EQ(cell.foreground.index >= 16, mode.palette);
        }
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ASSERT_FALSE(s->cell(column, row).bold) << "bold at " << column << "," << row;
            }
        }
    }
}

// Where UTF-8 cannot be shown - the locale says otherwise, or the terminal
// shows every byte as a cell whatever the locale says - the lines come in
// the terminal's alternate character set (DEC line graphics), and where the
// terminal has none, as ASCII look-alikes cell for cell.
TEST_F(TerminalTest, OutsideUtf8TheMenuIsDrawnInLineGraphicsOrAscii) {
    struct Case {
        const char* name;
        const char* lang;
        const char* term;
        bool shows_utf8;
        bool line_graphics;
    };
    const Case cases[] = {
        {"LANG=C", "C", "xterm-256color", true, true},
        {"a terminal without UTF-8", "C.UTF-8", "xterm-256color", false, true},
        {"LANG=C and no alternate set", "C", "dumb", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Launch launch;
        launch.arguments = {"-skip"};
        launch.directory = dir.path();
        launch.replies = e2e::Replies::xterm();  // the mouse, also where terminfo knows none
        launch.replies.shows_utf8 = c.shows_utf8;
        launch.term = c.term;
        launch.environment = {{"LANG", c.lang}};
        PtyScreen s(launch);
        ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.has_text(4, 17, status_prefix(1)); }))
            << s.describe();
        s.wait_quiet();
        EXPECT_TRUE(s.has_text(4, 1, "[X]")) << s.describe();
        EXPECT_TRUE(s.has_text(34, 1, "> Brakmoor 2 <"));
        EXPECT_TRUE(s.has_text(70, 24, "[Run]"));
        if (c.line_graphics) {
            EXPECT_EQ(s.row_text(1), TOP_ROW) << s.describe();
            EXPECT_EQ(s.row_text(24), BOTTOM_ROW);
            EXPECT_TRUE(s.has_text(1, 12, "│")) << s.describe();
            continue;
        }
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ASSERT_LT(static_cast<unsigned char>(s.cell(column, row).text[0]), 0x80)
                    << "not ASCII at " << column << "," << row << "\n"
                    << s.describe();
            }
        }
        EXPECT_NE(s.cell(80, 1).text, " ");
        EXPECT_NE(s.cell(80, 24).text, " ");
    }
}

TEST_F(TerminalTest, EachTapMovesTheListExactlyOneLevel) {
    auto s = start_menu();
    struct Step {
        const char* name;
        std::string_view bytes;
        int level;
    };
    const Step steps[] = {
        {"down", e2e::keys::down, 2},
        {"page down", e2e::keys::page_down, 3},
        {"down", e2e::keys::down, 4},
        {"up", e2e::keys::up, 3},
        {"page up", e2e::keys::page_up, 2},
        {"up", e2e::keys::up, 1},
        {"up at the top", e2e::keys::up, 1},
        {"ctrl-c is only a key", e2e::keys::ctrl_c, 1},
        // Keys that arrive together (a paste, tmux send-keys) still count one by one.
        {"three downs in one read", "\x1b[B\x1b[B\x1b[B", 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        s->send(step.bytes);
        ASSERT_TRUE(s->wait_until([&](const PtyScreen& p) { return shows_level(p, step.level); })) << s->describe();
        // A held key would go on moving; a tap must not.
        s->wait_quiet(400ms);
        ASSERT_TRUE(shows_level(*s, step.level)) << s->describe();
        EXPECT_EQ(s->cell(4, 4).shown_background().vga(), 4);
    }
    EXPECT_FALSE(s->exit_status());
}

// The level at the top of the list (names are "Level N"); 0 when none shows.
// The list moves at once, the status line only after the arrow's pause.
int shown_level(const PtyScreen& s) {
    std::string name = s.text(4, 4, 9);
    return name.rfind("Level ", 0) == 0 ? std::atoi(name.c_str() + 6) : 0;
}

TEST_F(TerminalTest, AHeldKeyWithoutReleasesMovesWhileItRepeatsAndStopsSoonAfter) {
    struct Case {
        const char* name;
        std::string_view bytes;
        int repeats;
        double step_ms;  // the list's pace while the key is down
    };
    // A terminal's auto-repeat, each repeat its own write 33 ms apart: the
    // arrow moves by its 150 ms steps that fit in the hold, PgDn a level a
    // pass (a frame, or a little more on a busy machine).
    const Case cases[] = {
        {"Down held 1 s", e2e::keys::down, 30, 150},
        {"PgDn held 0.3 s", e2e::keys::page_down, 9, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start_menu();
        auto first = std::chrono::steady_clock::now();
        for (int i = 0; i < c.repeats; ++i) {
            s->send(c.bytes);
            if (i + 1 < c.repeats) s->pump(33ms);
        }
        double held_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
        // How soon it stops is timed on a clock of the test's own elsewhere;
        // here, that it stops once the screen settles.
        s->wait_quiet();
        int level = shown_level(*s);
        s->pump(600ms);
        EXPECT_EQ(shown_level(*s), level) << "the list went on after the last repeat";
        // The steps that fit in the hold and the release's gap after it (at
        // most 150 ms), one more or less; a loaded machine's passes may run long.
        EXPECT_GE(level - 1, static_cast<int>(held_ms / (c.step_ms * 1.5))) << s->describe();
        EXPECT_LE(level - 1, static_cast<int>((held_ms + 150) / c.step_ms) + 1) << s->describe();
    }
}

TEST_F(TerminalTest, WithKittyReleasesAHeldKeyMovesUntilReleased) {
    auto s = start_menu(e2e::Replies::kitty());
    const auto& stack = s->modes().kitty_keyboard_flags;
    ASSERT_FALSE(stack.empty()) << "the kitty keyboard flags were not pushed";
    ASSERT_TRUE(stack.back() & 2) << "key release events were not asked for";
    s->send("\x1b[6;1:1~");  // PgDn pressed, and held: no repeat events sent
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return shows_level(p, 6); })) << s->describe();
    s->send("\x1b[6;1:3~");  // released
    s->wait_quiet(300ms);
    int level = 0;
    for (int l = 6; l <= 30 && level == 0; ++l) level = shows_level(*s, l) ? l : 0;
    ASSERT_GT(level, 0) << s->describe();
    s->pump(300ms);
    EXPECT_TRUE(shows_level(*s, level)) << "the list went on moving after the release\n" << s->describe();
}

TEST_F(TerminalTest, SgrMouseClicksWorkTheControls) {
    auto s = start_menu();
    struct Click {
        const char* name;
        int column, row;
        int marker_column, marker_row;
        const char* marker;
        const char* status;
    };
    const Click clicks[] = {
        {"joystick", 44, 11, 45, 11, "∞", "Control: Joystick"},
        {"mouse", 45, 12, 45, 12, "∞", "Control:    Mouse"},
        {"neither again", 45, 13, 45, 12, " ", "Control:  Neither"},
        {"list down arrow", 35, 14, 4, 4, "Level 2 ", "Warp to level: 2 "},
        {"no enemies", 61, 5, 61, 5, "√", "Enemies: None"},
        {"sound volume down", 41, 5, 55, 5, "■─+", "Enemies: None"},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.name);
        s->click(c.column, c.row);
        ASSERT_TRUE(s->wait_until([&](const PtyScreen& p) {
            return p.has_text(c.marker_column, c.marker_row, c.marker) &&
                   p.row_text(17).find(c.status) != std::string::npos;
        })) << s->describe();
    }
    // The pointer has left the top-left cell, which shows its own colours again.
    e2e::Cell corner = s->cell(1, 1);
    e2e::Cell plain = s->cell(2, 1);
    EXPECT_EQ(corner.shown_foreground().rgb(), plain.shown_foreground().rgb());
    EXPECT_EQ(corner.shown_background().rgb(), plain.shown_background().rgb());

    // Motion without a button moves the pointer: a blank cell of row 2 lights up, then goes dark.
    ASSERT_EQ(s->cell(10, 2).shown_background().vga(), 0);
    s->send(e2e::sgr_mouse(35, 10, 2, true));
    EXPECT_TRUE(s->wait_until([](const PtyScreen& p) { return p.cell(10, 2).shown_background().vga() != 0; }))
        << "the pointer did not follow the mouse";
    s->send(e2e::sgr_mouse(35, 12, 2, true));
    EXPECT_TRUE(s->wait_until([](const PtyScreen& p) { return p.cell(10, 2).shown_background().vga() == 0; }));
}

TEST_F(TerminalTest, InALargerTerminalClicksLandOnTheCellsShown) {
    auto s = start({"-skip"}, {}, 100, 32);
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return p.find_text("[X]───") && p.find_text("∞"); }))
        << s->describe();
    s->wait_quiet();
    e2e::Position x = *s->find_text("[X]");
    int left = x.column - 3, top = x.row;  // the menu's cell (1, 1)
    EXPECT_TRUE(s->has_text(left + 3, top + 16, status_prefix(1))) << s->describe();
    s->click(left + 43, top + 10);  // Joystick
    EXPECT_TRUE(s->wait_for_text(left + 44, top + 10, "∞")) << s->describe();
    EXPECT_TRUE(s->has_text(left + 3, top + 16, status_prefix(1) + "Joystick"));
}

TEST_F(TerminalTest, TooSmallATerminalAsksFor80By25UntilResized) {
    auto s = start({"-skip"}, {}, 60, 20);
    EXPECT_TRUE(s->wait_until([](const PtyScreen& p) { return p.find_text("80").has_value(); }))
        << "no notice asking for 80 by 25\n"
        << s->describe();
    s->wait_quiet();
    EXPECT_FALSE(s->find_text("[X]")) << s->describe();
    EXPECT_FALSE(s->exit_status());
    s->resize(80, 25);
    ASSERT_TRUE(s->wait_until(menu_ready)) << s->describe();
    s->wait_quiet();
    // The whole screen is repainted, not only what changed since.
    EXPECT_EQ(s->row_text(1), TOP_ROW) << s->describe();
    EXPECT_EQ(s->row_text(24), BOTTOM_ROW);
    EXPECT_TRUE(s->has_text(4, 14, "Level 11"));
}

TEST_F(TerminalTest, APasteIsNoTypingAndAFloodFillsOnlyTheKeyboardBuffer) {
    auto s = start_menu();
    EXPECT_TRUE(s->modes().private_modes[2004]) << "bracketed paste is not on";
    // A large paste of every byte there is, marked as the terminal marks it.
    std::string noise;
    for (unsigned i = 0; i < 300000; ++i) noise += static_cast<char>((i * 7919u + i / 251) % 256);
    for (size_t at; (at = noise.find("\x1b[201~")) != std::string::npos;) noise.erase(at, 1);
    s->send("\x1b[200~" + noise + "\x1b[201~");
    s->pump(1000ms);
    EXPECT_TRUE(shows_level(*s, 1)) << s->describe();
    EXPECT_FALSE(s->exit_status());
    // Unmarked, a hundred presses in one read: the BIOS buffer's 15 count.
    s->send(repeat(std::string(e2e::keys::page_down), 100));
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return shows_level(p, 16); })) << s->describe();
    s->wait_quiet(500ms);
    EXPECT_TRUE(shows_level(*s, 16)) << s->describe();
    // The menu reads a character a pass: it must have read them all, so that
    // the question's answer is the key typed for it.
    s->send(e2e::keys::escape);
    ASSERT_TRUE(s->wait_for_text(30, 13, "Quit Brakmoor? [Y/N]")) << s->describe();
    s->send("y");
    auto status = s->wait_exit();
    ASSERT_TRUE(status) << s->describe();
    EXPECT_EQ(status->code, 0);
}

TEST_F(TerminalTest, TooSmallATerminalPausesTheMenuAndDropsWhatIsTyped) {
    auto s = start_menu();
    s->send(e2e::keys::down);
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return shows_level(p, 2); })) << s->describe();
    s->wait_quiet();
    s->resize(80, 24);
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return p.find_text("ignored").has_value(); })) << s->describe();
    // Keys, a click on [X] and Esc y: none reaches the hidden menu.
    for (std::string_view bytes : {e2e::keys::down, e2e::keys::page_down, std::string_view("r")}) {
        s->send(bytes);
        s->pump(100ms);
    }
    s->click(4, 1);
    s->send(e2e::keys::escape);
    s->pump(300ms);
    s->send("y");
    s->pump(500ms);
    EXPECT_FALSE(s->exit_status()) << s->describe();
    s->resize(80, 25);
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return shows_level(p, 2) && p.find_text("[X]"); }))
        << s->describe();
    s->wait_quiet();
    EXPECT_EQ(s->row_text(1), TOP_ROW) << s->describe();
    EXPECT_TRUE(shows_level(*s, 2)) << s->describe();
    EXPECT_FALSE(s->find_text("Quit Brakmoor?")) << s->describe();
    EXPECT_FALSE(s->exit_status());
}

TEST_F(TerminalTest, MousePresenceIsTheTerminalsAnswerOrElseTerminfos) {
    struct Case {
        const char* name;
        bool answers;
        bool menu;
    };
    // vt100's terminfo has no kmous: only the terminal's answer tells.
    const Case cases[] = {
        {"answers the mouse query", true, true},
        {"answers nothing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Replies replies;
        replies.mode_reports = c.answers;
        e2e::Launch launch;
        launch.arguments = {"-skip"};
        launch.directory = dir.path();
        launch.replies = replies;
        launch.term = "vt100";
        PtyScreen s(launch);
        if (c.menu) {
            EXPECT_TRUE(s.wait_until(menu_ready)) << s.describe();
            EXPECT_GE(s.modes().mouse_reporting, 1000);
            continue;
        }
        auto status = s.wait_exit();
        ASSERT_TRUE(status) << s.describe();
        EXPECT_EQ(status->code, 1);
        EXPECT_TRUE(s.find_text("Mouse not")) << s.describe();  // where the drawing left the cursor
        expect_terminal_restored(s);
    }
}

TEST_F(TerminalTest, InALargerTerminalThePromptFollowsTheLastLineWritten) {
    struct Case {
        const char* name;
        bool data_file;
        std::vector<std::string> arguments;
        const char* last_line;
    };
    const Case cases[] = {
        {"help", true, {"-?"}, "You can also use the mouse"},
        {"no data file", false, {"-skip"}, "brk2lnch.dat not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.data_file) std::remove(dir.file("brk2lnch.dat").c_str());
        auto s = start(c.arguments, {}, 100, 32);
        ASSERT_TRUE(s->wait_exit()) << s->describe();
        auto last = s->find_text(c.last_line);
        ASSERT_TRUE(last) << s->describe();
        EXPECT_EQ(s->cursor(), (e2e::Position{1, last->row + 1})) << s->describe();
    }
}

TEST_F(TerminalTest, ControlBytesInLevelNamesShowAsGlyphs) {
    DataFileParts parts;
    parts.name_lines =
        "Esc\x1b[2J\x1b]0;t\x01 name\r\n" + standard_name_lines().substr(std::string("Level 1\r\n").size());
    write_file(dir.file("brk2lnch.dat"), build_data_file(parts));
    auto s = start({"-skip"});
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return p.has_text(45, 13, "∞"); })) << s->describe();
    s->wait_quiet();
    EXPECT_EQ(s->text(4, 4, 18), "Esc←[2J←]0;t☺ name") << s->describe();
    EXPECT_EQ(s->row_text(1), TOP_ROW);
}

// Key bytes as the terminal sends them once the launcher has set its
// kitty keyboard flags (1 disambiguate, 2 event types, 8 all keys as codes).
std::string typed(const PtyScreen& s, std::string_view legacy, int code) {
    const auto& stack = s.modes().kitty_keyboard_flags;
    int flags = stack.empty() ? 0 : stack.back();
    bool as_code = (flags & 8) != 0 || (code == 27 && (flags & 1) != 0);
    if (!as_code) return std::string(legacy);
    std::string bytes = e2e::kitty_key(code);
    if (flags & 2) bytes += e2e::kitty_key(code, e2e::KeyEvent::release);
    return bytes;
}

class QuitTest : public TerminalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QuitTest, QuitLeavesTheFarewellBannerAndRestoresTheTerminal) {
    bool kitty = GetParam();
    auto s = start_menu(kitty ? e2e::Replies::kitty() : e2e::Replies::none());
    if (kitty) {
        EXPECT_FALSE(s->modes().kitty_keyboard_flags.empty()) << "the kitty keyboard flags were not pushed";
    }
    s->click(45, 13);  // Neither: leaves the pointer inside the screen
    s->send(typed(*s, e2e::keys::escape, 27));
    ASSERT_TRUE(s->wait_for_text(30, 13, "Quit Brakmoor? [Y/N]")) << s->describe();
    s->wait_quiet();
    // The prompt hides the pointer: no cell of the black screen is inverted.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(s->cell(column, row).shown_background().vga(), 0) << "at " << column << "," << row;
        }
    }
    s->send(typed(*s, "y", 'y'));
    auto status = s->wait_exit();
    ASSERT_TRUE(status) << s->describe();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(s->row_text(1), "QKM Brakmoor Launcher") << s->describe();
    EXPECT_EQ(s->row_text(2), "DRX Brakmoor for id Software's DOOM");
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(s->row_text(row), "") << "row " << row;
    EXPECT_EQ(s->cursor(), (e2e::Position{1, 3}));
    // Light grey on black, the banner and the rest, and the cursor's cell
    // are in the terminal's own colours, as the shell's prompt will be.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            e2e::Cell cell = s->cell(column, row);
            ASSERT_TRUE(cell.background.is_default && (cell.text == " " || cell.foreground.is_default))
                << "at " << column << "," << row << "\n"
                << s->describe();
        }
    }
    expect_terminal_restored(*s);
}

INSTANTIATE_TEST_SUITE_P(Terminals, QuitTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "kitty" : "legacy"; });

class SignalTest : public TerminalTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, SignalFromOutsideRestoresTheTerminal) {
    auto s = start_menu(e2e::Replies::kitty());
    s->signal(GetParam());
    auto status = s->wait_exit();
    ASSERT_TRUE(status) << "still running after signal " << GetParam() << "\n" << s->describe();
    EXPECT_FALSE(status->exited && status->code == 0) << "a signal's end reported as success";
    expect_terminal_restored(*s);
}

// SIGSEGV and SIGABRT as a crash would end the program; the rest are every
// other signal whose default action ends it (a closed pipe, a timer, a CPU
// or file size limit, one sent by hand).
INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGPIPE, SIGUSR1,
                                           SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGRTMIN),
                         [](const auto& info) {
                             const char* name = sigabbrev_np(info.param);
                             return name != nullptr ? std::string(name) : "RT" + std::to_string(info.param);
                         });

}  // namespace
