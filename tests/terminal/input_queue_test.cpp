// Pacing of keys and buttons: what each idle call hands to the PC.
#include "hosts/terminal/input_queue.h"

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

// The bytes of one read, then the steps of the idle calls until the queue is
// empty; calls, if given, says which of them end a pass (p) and which are
// within a pause (w).
std::string steps_for(const std::string& bytes, bool reports_releases, int left = 1, int top = 1,
                      std::string_view calls = {}) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.feed(bytes, 0, events);
    InputQueue queue;
    for (const InputEvent& event : events) {
        queue.add_key(event, reports_releases);
        queue.add_mouse(event, left, top);
    }
    std::string out;
    for (size_t call = 0; call < 20 && !queue.empty(); ++call)
        out += describe_step(queue.next_step(call >= calls.size() || calls[call] == 'p'));
    return out;
}

// Make codes: R 19, D 32, Up 72, Shift 42.
TEST(InputQueue, WithoutReleaseEventsEachPressIsSeenByExactlyOnePass) {
    EXPECT_EQ(steps_for("r", false), "[+19][-19]");
    // Several keys in one read: one key per idle call, its release with the next.
    EXPECT_EQ(steps_for("rd", false), "[+19][-19 +32][-32]");
    // The terminal's auto-repeat: every repeat is a press of its own.
    EXPECT_EQ(steps_for("\x1b[A\x1b[A\x1b[A", false), "[+72][-72 +72][-72 +72][-72]");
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
}

TEST(InputQueue, WithReleaseEventsKeysAreHeldUntilReleased) {
    // A tap whose press and release came in one read still shows its press to a pass.
    EXPECT_EQ(steps_for("\x1b[114u\x1b[114;1:3u", true), "[+19][-19]");
    EXPECT_EQ(steps_for("\x1b[A\x1b[1;1:2A\x1b[1;1:3A", true), "[+72][+72][-72]");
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
    // Placed at column 11, row 3 of the terminal; outside is left to the driver's clamping.
    EXPECT_EQ(steps_for("\x1b[<0;11;3M", true, 11, 3), "[m0,0/1]");
    EXPECT_EQ(steps_for("\x1b[<0;1;1M", true, 11, 3), "[m-80,-16/1]");
    // Wheels are not the PC's; X10's release lets go of every button.
    EXPECT_EQ(steps_for("\x1b[<64;1;1M", true), "");
    EXPECT_EQ(steps_for("\x1b[M !!\x1b[<2;1;1M\x1b[M#!!", true), "[m0,0/1][m0,0/3][m0,0/0]");
}

}  // namespace
