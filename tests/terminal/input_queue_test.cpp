// SPDX-License-Identifier: GPL-2.0-or-later
// Pacing of keys and buttons: what each idle call hands to the PC.
#include "hosts/terminal/input_queue.h"

#include "pc/pc.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using terminal::InputDecoder;
using terminal::InputEvent;
using terminal::InputQueue;
using terminal::PcInput;

std::string describe_step(const std::vector<PcInput>& step) {
    std::string out;
    for (const PcInput& input : step) {
        if (!out.empty()) out += " ";
        switch (input.kind) {
        case PcInput::Kind::Press: out += "+" + std::to_string(static_cast<int>(pc::key_codes(input.key).make)); break;
        case PcInput::Kind::Release:
            out += "-" + std::to_string(static_cast<int>(pc::key_codes(input.key).make));
            break;
        case PcInput::Kind::Mouse:
            out += "m" + std::to_string(input.x) + "," + std::to_string(input.y) + "/" + std::to_string(input.buttons);
            break;
        }
    }
    return "[" + out + "]";
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The bytes of one read, then the steps of the idle calls until the queue is
// empty; calls, if given, says which of them end a pass (p) and which are
// within a pause (w).
std::string steps_for(const std::string& bytes, bool reports_releases, int left = 1, int top = 1,
                      std::string_view calls = {}) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.feed(bytes, 0, events);
    InputQueue queue;
    queue.add_read(events, 0, reports_releases, left, top);
    std::string out;
    for (size_t call = 0; call < 40 && !queue.empty(); ++call) {
        bool end_of_pass = call >= calls.size() || calls[call] == 'p';
        queue.idle_call(end_of_pass);
        out += describe_step(queue.next_step(end_of_pass, 0));
    }
    return out;
}

// Make codes: R 19, D 32, Up 72, Shift 42.
TEST(InputQueue, WithoutReleaseEventsEachPressIsSeenByExactlyOnePass) {
    EXPECT_EQ(steps_for("r", false), "[+19][-19]");
    // Several keys in one read: one key per idle call, its release with the next.
    EXPECT_EQ(steps_for("rd", false), "[+19][-19 +32][-32]");
    // Presses that arrive together (a paste, tmux send-keys) count one by one.
    EXPECT_EQ(steps_for("\x1b[A\x1b[A\x1b[A", false), "[+72][-72 +72][-72 +72][-72]");
    // No more presses wait than the BIOS buffer holds.
    EXPECT_EQ(steps_for(std::string(20, 'r'), false), std::string("[+19]") + repeated("[-19 +19]", 14) + "[-19]");
    EXPECT_EQ(steps_for(repeated("\x1b[114u", 20) + "\x1b[114;1:3u", true), repeated("[+19]", 15) + "[-19]");
}

TEST(InputQueue, MadeUpKeyEventsWaitForTheEndOfAPass) {
    // Two taps in one read while the pass that took the first one pauses (the
    // arrow's pause): the pause gets nothing, so the next pass still sees the
    // second key down.
    EXPECT_EQ(steps_for("\x1b[B\x1b[B", false, 1, 1, "pwwpwp"), "[+80][][][-80 +80][][-80]");
    // Mouse input is not held back by a pause, only what follows a held key is.
    EXPECT_EQ(steps_for("\x1b[<0;1;1M\x1b[Br", false, 1, 1, "wwpp"), "[m0,0/1][][+80][-80 +19][-19]");
    // Real key events from the terminal go out at once, pause or not.
    EXPECT_EQ(steps_for("\x1b[114u\x1b[114;1:3u", true, 1, 1, "ww"), "[+19][-19]");
    // A click's release waits until a whole pass has seen the button down:
    // pressed in a pause, the pass it pauses and the next one end first.
    EXPECT_EQ(steps_for("\x1b[<0;3;2M\x1b[<0;3;2m", true, 1, 1, "wwwpwp"), "[m16,8/1][][][][][m16,8/0]");
    EXPECT_EQ(steps_for("\x1b[<0;3;2M\x1b[<0;3;2m", true, 1, 1, "pwwp"), "[m16,8/1][][][m16,8/0]");
}

TEST(InputQueue, WithReleaseEventsKeysAreHeldUntilReleased) {
    // A tap whose press and release came in one read still shows its press to a pass.
    EXPECT_EQ(steps_for("\x1b[114u\x1b[114;1:3u", true), "[+19][-19]");
    // A repeat of a press that still waits adds nothing.
    EXPECT_EQ(steps_for("\x1b[A\x1b[1;1:2A\x1b[1;1:3A", true), "[+72][-72]");
    // Up held, then Shift: as on the PC, only the newest key repeats, so Up's
    // make does not come back while Shift is down.
    EXPECT_EQ(steps_for("\x1b[A\x1b[57441;2u\x1b[1;2:2A\x1b[1;2:3A\x1b[57441;1:3u", true), "[+72][+42][-72 -42]");
}

TEST(InputQueue, MouseButtonsChangeOnePerCall) {
    // A click: the press at a pass, the release at the next; cells from (1, 1) as 8 pixels each.
    EXPECT_EQ(steps_for("\x1b[<0;3;2M\x1b[<0;3;2m", true), "[m16,8/1][m16,8/0]");
    // Motion goes along with the next change; the right button is bit 1, the middle bit 2.
    EXPECT_EQ(steps_for("\x1b[<35;1;1M\x1b[<35;2;1M\x1b[<2;2;1M\x1b[<1;2;1M\x1b[<2;2;1m", true),
              "[m0,0/0 m8,0/0 m8,0/2][m8,0/6][m8,0/4]");
    // Placed at column 11, row 3 of the terminal; outside it, on the nearest
    // edge, however far (8197 * 8 does not fit 16 bits).
    EXPECT_EQ(steps_for("\x1b[<0;11;3M", true, 11, 3), "[m0,0/1]");
    EXPECT_EQ(steps_for("\x1b[<0;1;1M", true, 11, 3), "[m0,0/1]");
    EXPECT_EQ(steps_for("\x1b[<0;8197;1M", true), "[m632,0/1]");
    EXPECT_EQ(steps_for("\x1b[<0;3;70000M", true), "[m16,192/1]");
    // Wheels are not the PC's; X10's release lets go of every button.
    EXPECT_EQ(steps_for("\x1b[<64;1;1M", true), "");
    EXPECT_EQ(steps_for("\x1b[M !!\x1b[<2;1;1M\x1b[M#!!", true), "[m0,0/1][m0,0/3][m0,0/0]");
}

// A model of the menu's loop on a virtual clock, for held keys: each pass
// moves the list while the PC sees the key down (an arrow then pauses 150 ms,
// PgDn does not), and ends in an idle call that waits up to a frame. Reads
// come at their times; the host takes them in as soon as they come.
struct Read {
    uint64_t at_ms;
    std::string bytes;
};

struct Movement {
    int moves = 0;
    uint64_t last_move_ms = 0;
};

Movement run_list(const std::vector<Read>& reads, bool arrow, bool reports_releases) {
    InputDecoder decoder;
    InputQueue queue;
    size_t next_read = 0;
    uint64_t now = 0;
    bool down = false;
    auto take_reads = [&](bool during_wait) {
        for (; next_read < reads.size() && reads[next_read].at_ms <= now; ++next_read) {
            std::vector<InputEvent> events;
            decoder.feed(reads[next_read].bytes, now, events);
            queue.add_read(events, now, reports_releases, 1, 1, during_wait);
        }
    };
    // One idle call: input due now, else the clock runs to the wake-up moment.
    auto idle = [&](uint64_t wake_at, bool end_of_pass) {
        queue.idle_call(end_of_pass);
        for (;; ++now) {
            take_reads(!end_of_pass);
            if (queue.ready(end_of_pass, now)) {
                for (const PcInput& input : queue.next_step(end_of_pass, now)) {
                    if (input.kind != PcInput::Kind::Mouse) down = input.kind == PcInput::Kind::Press;
                }
                return;
            }
            if (now >= wake_at) return;
        }
    };
    Movement movement;
    while (now < 5000) {
        if (down) {
            ++movement.moves;
            movement.last_move_ms = now;
            const uint64_t until = now + 150;
            while (arrow && now < until) idle(until, false);
        }
        idle(now + pc::FRAME_MS, true);
    }
    return movement;
}

std::vector<Read> stream(const std::string& bytes, int presses, uint64_t interval_ms) {
    std::vector<Read> reads;
    for (int i = 0; i < presses; ++i) reads.push_back({static_cast<uint64_t>(i) * interval_ms, bytes});
    return reads;
}

TEST(InputQueue, AHeldKeyMovesAsLongAsItsRepeatsLastAndStopsSoonAfter) {
    struct Case {
        const char* name;
        std::vector<Read> reads;
        bool arrow;
        int min_moves, max_moves;
        bool taps = false;  // each press moves once, however long that takes
    };
    // 30 repeats a second for 1 s: the arrow's 150 ms steps that fit in the
    // hold (7, give or take one); PgDn one level per pass (16 ms).
    const Case cases[] = {
        {"Down held 1 s", stream("\x1b[B", 30, 33), true, 6, 8},
        {"PgDn held 1 s", stream("\x1b[6~", 30, 33), false, 55, 70},
        {"Down held 1 s at 20 repeats a second", stream("\x1b[B", 20, 50), true, 6, 8},
        {"one tap", stream("\x1b[B", 1, 33), true, 1, 1},
        {"one tap of PgDn", stream("\x1b[6~", 1, 33), false, 1, 1},
        {"two taps apart", {{0, "\x1b[B"}, {400, "\x1b[B"}}, true, 2, 2},
        {"a quick double tap of PgDn", {{0, "\x1b[6~"}, {50, "\x1b[6~"}}, false, 2, 2},
        {"three in one read", {{0, "\x1b[B\x1b[B\x1b[B"}}, true, 3, 3},
        {"three PgDn in one read", {{0, "\x1b[6~\x1b[6~\x1b[6~"}}, false, 3, 3},
        // Sent at once but read one by one (a busy machine): taps, not a hold.
        {"eight each in its own read", stream("\x1b[B", 8, 1), true, 8, 8, true},
        {"eight PgDn each in its own read", stream("\x1b[6~", 8, 2), false, 8, 8, true},
        // Typed during the arrow's pause, long after the first: on the PC it
        // reached the BIOS then, and the pass after sees its release.
        {"a tap typed during the pause", {{0, "\x1b[B"}, {60, "\x1b[B"}}, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Movement movement = run_list(c.reads, c.arrow, false);
        EXPECT_GE(movement.moves, c.min_moves);
        EXPECT_LE(movement.moves, c.max_moves);
        if (c.reads.size() > 1 && !c.taps) {
            EXPECT_LE(movement.last_move_ms, c.reads.back().at_ms + 200) << "the list went on after the key was let go";
        }
    }
}

TEST(InputQueue, WithReleaseEventsAHeldKeyMovesUntilItsRelease) {
    Movement movement = run_list({{0, "\x1b[B"}, {1000, "\x1b[1;1:3B"}}, true, true);
    EXPECT_GE(movement.moves, 6);
    EXPECT_LE(movement.moves, 8);
    EXPECT_LE(movement.last_move_ms, 1000u);
}

}  // namespace
