// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped launcher against input that terminals really send and that
// once went wrong: large pastes cut anywhere, keys typed during an
// animation, keypad keys under Num Lock, clicks during a pause, reports far
// off the screen, and a terminal that stops answering.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;

bool shows_level(const PtyScreen& s, int level) {
    return s.has_text(4, 17, "Warp to level: " + std::to_string(level) + " ") &&
           s.has_text(4, 4, "Level " + std::to_string(level) + " ");
}

bool menu_ready(const PtyScreen& s) { return shows_level(s, 1) && s.has_text(45, 13, "∞"); }

class TerminalFaults : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override { write_standard_data_file(dir.path()); }

    std::unique_ptr<PtyScreen> start_menu(e2e::Replies replies = e2e::Replies::xterm()) {
        e2e::Launch launch;
        launch.arguments = {"-skip"};
        launch.directory = dir.path();
        launch.replies = replies;
        auto s = std::make_unique<PtyScreen>(launch);
        EXPECT_TRUE(s->wait_until(menu_ready)) << s->describe();
        EXPECT_TRUE(s->wait_quiet());
        return s;
    }
};

// 64 KB of random bytes between the marks, cut into random pieces, with the
// terminal's answer to a frame's query sometimes landing inside the end
// mark (a terminal answers while it pastes). After each paste a key must
// act: the paste ended where it ends.
TEST_F(TerminalFaults, RandomPastesCutAnywhereAlwaysEndAtTheirEnd) {
    auto s = start_menu();
    int level = 1;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::string paste = "\x1b[200~";
        for (int i = 0; i < 65536; ++i) paste += static_cast<char>(random() & 0xFF);
        for (size_t at; (at = paste.find("\x1b[201~", 6)) != std::string::npos;) paste.erase(at, 1);
        std::string end = "\x1b[201~";
        if (seed % 2 == 0) end.insert(1 + random() % 5, "\x1b[?62;22c");
        paste += end;
        for (size_t at = 0; at < paste.size();) {
            size_t piece = 1 + random() % (seed % 3 == 0 ? 16 : 4096);
            s->send(std::string_view(paste).substr(at, piece));
            at += piece;
            if (random() % 8 == 0) s->pump(std::chrono::milliseconds(random() % 3));
        }
        s->pump(100ms);
        bool down = level < 5;
        s->send(down ? e2e::keys::down : e2e::keys::up);
        level += down ? 1 : -1;
        ASSERT_TRUE(s->wait_until([&](const PtyScreen& p) { return shows_level(p, level); }))
            << "deaf after the paste\n"
            << s->describe();
    }
}

// Esc asks; two more Escs typed during the question's animation, 0.4 s
// apart: the first answers it, as a key that waited in the keyboard
// buffer, and the last must not ask again later.
TEST_F(TerminalFaults, EscThreeTimesAsksOnceAndTheMenuStays) {
    auto s = start_menu();
    for (int i = 0; i < 3; ++i) {
        s->send(e2e::keys::escape);
        s->pump(400ms);
    }
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return !p.find_text("Quit Brakmoor?") && menu_ready(p); }))
        << s->describe();
    s->pump(1500ms);
    EXPECT_FALSE(s->find_text("Quit Brakmoor?")) << "asked a second time\n" << s->describe();
    EXPECT_FALSE(s->exit_status());
}

// Keypad 2, 3, 8 and 9 with Num Lock on (kitty: 128 in the modifiers) act as
// Down, PgDn, Up and PgUp, as the PC's keypad keys' scan codes do.
TEST_F(TerminalFaults, KittyKeypadKeysUnderNumLockMoveTheList) {
    auto s = start_menu(e2e::Replies::kitty());
    ASSERT_FALSE(s->modes().kitty_keyboard_flags.empty());
    const int NUM_LOCK = 1 + 128;
    struct Key {
        const char* name;
        int code;
        int level;
    };
    const Key keys[] = {{"KP2", 57401, 2}, {"KP3", 57402, 3}, {"KP8", 57407, 2}, {"KP9", 57408, 1}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        s->send(e2e::kitty_key(k.code, e2e::KeyEvent::press, NUM_LOCK) +
                e2e::kitty_key(k.code, e2e::KeyEvent::release, NUM_LOCK));
        ASSERT_TRUE(s->wait_until([&](const PtyScreen& p) { return shows_level(p, k.level); })) << s->describe();
        s->wait_quiet();
    }
}

// Clicks whose press and release come in one read, with no motion before
// (as qterminal sends them), also while the menu pauses after a key.
TEST_F(TerminalFaults, ClicksInOneReadActAlsoDuringAPause) {
    auto s = start_menu(e2e::Replies::kitty());
    // The sound slider's "-" at rest.
    s->send(e2e::sgr_mouse(0, 41, 5, true) + e2e::sgr_mouse(0, 41, 5, false));
    std::string lowered = "-";
    for (int i = 0; i < 13; ++i) lowered += "─";
    ASSERT_TRUE(s->wait_for_text(41, 5, lowered + "■─+")) << s->describe();
    // Down (with real releases) moves the list, which then pauses; the click
    // on No Enemies comes once the list has moved, so in that pause, however
    // slow the machine.
    s->send("\x1b[1;1:1B\x1b[1;1:3B");
    ASSERT_TRUE(s->wait_until([](const PtyScreen& p) { return shows_level(p, 2); })) << s->describe();
    s->send(e2e::sgr_mouse(0, 61, 5, true) + e2e::sgr_mouse(0, 61, 5, false));
    EXPECT_TRUE(s->wait_for_text(61, 5, "√")) << "the click in the pause was lost\n" << s->describe();
}

// A report far right of the screen lands on its last column, never wraps
// round onto the close box at column 5.
TEST_F(TerminalFaults, AMouseReportFarOffTheScreenStaysOnItsEdge) {
    auto s = start_menu();
    s->send(e2e::sgr_mouse(0, 8197, 1, true) + e2e::sgr_mouse(0, 8197, 1, false));
    EXPECT_FALSE(s->wait_until([](const PtyScreen& p) { return p.find_text("Quit Brakmoor?").has_value(); }, 2500ms))
        << s->describe();
}

// A terminal that answered the probe's query and then no frame's: after the
// first missed answer the frames go by time, not a second each.
TEST_F(TerminalFaults, AfterAMissedFrameAnswerKeysShowAtOnce) {
    e2e::Replies replies = e2e::Replies::xterm();
    replies.device_attributes_answers = 1;
    e2e::Launch launch;
    launch.arguments = {"-skip"};
    launch.directory = dir.path();
    launch.replies = replies;
    PtyScreen s(launch);
    ASSERT_TRUE(s.wait_until(menu_ready, 30s)) << s.describe();
    s.wait_quiet(1500ms, 30s);
    for (int level = 2; level <= 4; ++level) {
        s.send(e2e::keys::down);
        auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(s.wait_until([&](const PtyScreen& p) {
            return p.has_text(4, 4, "Level " + std::to_string(level));
        })) << s.describe();
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        // A second a frame made it over 5 s a key; the bound leaves room for a
        // loaded machine.
        EXPECT_LT(took.count(), 4000) << "level " << level << "\n" << s.describe();
        s.pump(200ms);
    }
}

}  // namespace
