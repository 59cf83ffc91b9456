// SPDX-License-Identifier: GPL-2.0-or-later
// When the host may sleep until input.
#include "hosts/terminal/idle_gate.h"

#include <gtest/gtest.h>

namespace {

using terminal::Frame;
using terminal::IdleGate;
using terminal::PassView;

PassView text_view(uint64_t generation, const Frame& frame) {
    return PassView{generation, pc::VIDEO_MODE_TEXT, &frame};
}

// Three quiet passes in a row, after one that set the screen: anything that
// makes a pass busy starts the count again.
TEST(IdleGate, SleepsAfterThreeQuietPassesAndAnyBusyPassStartsAgain) {
    Frame frame;
    struct Case {
        const char* busy;
        void (*make_busy)(IdleGate&, bool& pending);
    };
    const Case cases[] = {
        {"a timed wait", [](IdleGate& gate, bool&) { gate.timed_wait(); }},
        {"input delivered", [](IdleGate& gate, bool&) { gate.delivered(); }},
        {"input pending", [](IdleGate&, bool& pending) { pending = true; }},
    };
    for (const Case& c : cases) {
        IdleGate gate;
        EXPECT_FALSE(gate.end_of_pass(text_view(1, frame), false)) << "the first pass shows something new";
        EXPECT_FALSE(gate.end_of_pass(text_view(1, frame), false));
        EXPECT_FALSE(gate.end_of_pass(text_view(1, frame), false));
        EXPECT_TRUE(gate.end_of_pass(text_view(1, frame), false));

        bool pending = false;
        c.make_busy(gate, pending);
        EXPECT_FALSE(gate.end_of_pass(text_view(1, frame), pending)) << c.busy;
        EXPECT_FALSE(gate.end_of_pass(text_view(1, frame), false)) << c.busy;
        EXPECT_FALSE(gate.end_of_pass(text_view(1, frame), false)) << c.busy;
        EXPECT_TRUE(gate.end_of_pass(text_view(1, frame), false)) << c.busy << ": the flag lasts one pass";
    }
}

// The status line is rewritten every pass, so in text mode what counts is
// what the player sees, not display memory's generation.
TEST(IdleGate, InTextModeTheFrameCountsNotTheGeneration) {
    IdleGate gate;
    Frame frame;
    uint64_t generation = 1;
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(gate.end_of_pass(text_view(generation++, frame), false));
    EXPECT_TRUE(gate.end_of_pass(text_view(generation++, frame), false)) << "rewritten, unchanged";

    frame.cells[16][20].character = '7';
    EXPECT_FALSE(gate.end_of_pass(text_view(generation, frame), false)) << "a cell changed";
    for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(gate.end_of_pass(text_view(generation, frame), false));
    frame.cursor_row = 5;
    EXPECT_FALSE(gate.end_of_pass(text_view(generation, frame), false)) << "the cursor moved";
}

// In graphics mode (the title's prompt, whatever draws the picture) the
// generation counts: unchanged passes let the host sleep there too.
TEST(IdleGate, InGraphicsModeUnchangedPassesAreQuiet) {
    IdleGate gate;
    terminal::PassView view{7, pc::VIDEO_MODE_GRAPHICS, nullptr};
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(gate.end_of_pass(view, false)) << pass;
    EXPECT_TRUE(gate.end_of_pass(view, false));
    view.generation = 8;
    EXPECT_FALSE(gate.end_of_pass(view, false)) << "a fade step";
}

}  // namespace
