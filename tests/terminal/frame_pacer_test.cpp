// SPDX-License-Identifier: GPL-2.0-or-later
// Frame and picture pacing as a function of the moments the host tells of.
#include "hosts/terminal/frame_pacer.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using terminal::FramePacer;

// Until the terminal is known to answer, frames go as fast as the link takes
// them and nothing follows them; a late probe answer (a frame's answer
// outside the probe) turns the pacing on.
TEST(FramePacer, FramesWaitForTheirAnswerOnlyOnceTheTerminalAnswers) {
    FramePacer pacer;
    EXPECT_EQ(pacer.answer_query(), "");
    EXPECT_TRUE(pacer.link_ready(0, false));
    EXPECT_FALSE(pacer.link_ready(0, true)) << "bytes still waiting";

    pacer.frame_answered(5);
    ASSERT_EQ(pacer.answer_query(), "\x1b[c");
    pacer.frame_sent(10, 100);
    EXPECT_TRUE(pacer.awaiting_answer());
    EXPECT_FALSE(pacer.link_ready(20, false));
    pacer.frame_answered(30);
    EXPECT_TRUE(pacer.link_ready(30, false));
    EXPECT_EQ(pacer.answer_deadline(), std::nullopt);
}

// An answer that never comes holds frames back for a second and the time
// the frame takes at 500 bytes a second, then is given up, even while
// bytes still wait.
TEST(FramePacer, AMissingAnswerIsGivenUpAtItsDeadline) {
    struct Case {
        size_t bytes;
        uint64_t deadline;
    };
    const Case cases[] = {{0, 1000}, {100, 1200}, {5000, 11000}};
    for (const Case& c : cases) {
        FramePacer pacer;
        pacer.terminal_answers(10);
        pacer.frame_sent(1000, c.bytes);
        EXPECT_EQ(pacer.answer_deadline(), 1000 + c.deadline) << c.bytes;
        EXPECT_FALSE(pacer.link_ready(1000 + c.deadline - 1, false)) << c.bytes;
        EXPECT_FALSE(pacer.link_ready(1000 + c.deadline, true)) << c.bytes;
        EXPECT_FALSE(pacer.awaiting_answer()) << "given up while bytes wait: " << c.bytes;
        EXPECT_TRUE(pacer.link_ready(1000 + c.deadline, false)) << c.bytes;
    }
}

// The link's speed is the answer's time beyond the quickest round trip, and
// only frames of 64 bytes or more measure it.
TEST(FramePacer, LinkSpeedLeavesTheRoundTripOut) {
    FramePacer pacer;
    pacer.terminal_answers(40);
    pacer.frame_sent(0, 63);
    pacer.frame_answered(500);
    EXPECT_EQ(pacer.link_ms_per_byte(), 0) << "too small a frame to tell";

    pacer.frame_sent(1000, 1000);
    pacer.frame_answered(1540);
    EXPECT_DOUBLE_EQ(pacer.link_ms_per_byte(), 0.5);

    // A quicker answer than the probe's lowers the round trip taken off.
    pacer.frame_sent(2000, 100);
    pacer.frame_answered(2020);
    EXPECT_DOUBLE_EQ(pacer.link_ms_per_byte(), 0);
}

// A terminal that stops answering: one missed answer, and frames go by the
// link's time alone, still asking, until an answer comes again.
TEST(FramePacer, AfterAMissedAnswerFramesGoByTimeUntilAnswersCome) {
    FramePacer pacer;
    pacer.terminal_answers(0);
    pacer.frame_sent(0, 1000);
    pacer.frame_answered(500);  // half a millisecond a byte
    pacer.frame_sent(1000, 100);
    EXPECT_FALSE(pacer.link_ready(1500, false));
    EXPECT_TRUE(pacer.link_ready(2200, false)) << "the answer is given up";
    pacer.frame_sent(2200, 1000);
    EXPECT_FALSE(pacer.awaiting_answer()) << "not waited for again";
    EXPECT_EQ(pacer.frame_due(), 2700u);
    EXPECT_FALSE(pacer.link_ready(2699, false));
    EXPECT_TRUE(pacer.link_ready(2700, false));
    EXPECT_EQ(pacer.answer_query(), "\x1b[c");
    pacer.frame_sent(2700, 100);
    pacer.frame_answered(2760);  // answers again: waited for again
    pacer.frame_sent(3000, 100);
    EXPECT_TRUE(pacer.awaiting_answer());
}

// The probe's answer after its window: a far terminal or a slow link. The
// first frame asks as well, and the next waits for the probe's answer (half
// a second at most) and then for the first frame's, which tells the link's
// speed without the round trip.
TEST(FramePacer, ALateProbeAnswerAndTheFirstFramesTellTheLink) {
    FramePacer pacer;
    pacer.probe_unanswered(0);
    EXPECT_EQ(pacer.answer_query(), "\x1b[c");
    pacer.frame_sent(100, 1000);
    EXPECT_FALSE(pacer.link_ready(110, false)) << "the probe's answer may still come";
    EXPECT_EQ(pacer.frame_due(), 500u);
    EXPECT_EQ(pacer.answer_query(), "") << "only the first frame asks";
    pacer.frame_answered(150);  // the probe's
    EXPECT_FALSE(pacer.link_ready(160, false)) << "the first frame's answer is awaited now";
    EXPECT_FALSE(pacer.link_known());
    pacer.frame_answered(1250);
    EXPECT_TRUE(pacer.link_known());
    EXPECT_DOUBLE_EQ(pacer.link_ms_per_byte(), 1.0);

    FramePacer silent;
    silent.probe_unanswered(0);
    silent.frame_sent(100, 1000);
    EXPECT_FALSE(silent.link_ready(499, false));
    for (uint64_t now : {500u, 5000u, 20000u})
        EXPECT_TRUE(silent.link_ready(now, false)) << now << ": it answers nothing";
}

// Pictures go at most at 2 MB a second: a held picture says when it may
// go, and that moment is reported once.
TEST(FramePacer, LargePicturesAreSpacedBySize) {
    FramePacer pacer;
    EXPECT_TRUE(pacer.picture_may_go(1, 0));
    pacer.picture_sent(0, 200000);  // 100 ms of bytes
    EXPECT_FALSE(pacer.picture_may_go(2, 50));
    EXPECT_EQ(pacer.picture_hold(), 100u);
    EXPECT_FALSE(pacer.take_hold_over(99));
    EXPECT_TRUE(pacer.take_hold_over(100));
    EXPECT_FALSE(pacer.take_hold_over(101)) << "once";
    EXPECT_TRUE(pacer.picture_may_go(2, 100));
    EXPECT_EQ(pacer.picture_hold(), std::nullopt);
}

// On a link where the last picture took over a second, the next waits until
// the display has stood still for 80 ms: each change starts the wait anew.
TEST(FramePacer, OnASlowLinkPicturesWaitForTheDisplayToSettle) {
    FramePacer pacer;
    pacer.terminal_answers(0);
    pacer.frame_sent(0, 1000);
    pacer.frame_answered(2000);  // 2 ms a byte
    pacer.picture_sent(2000, 1000);
    EXPECT_FALSE(pacer.picture_may_go(2, 2010));
    EXPECT_EQ(pacer.picture_hold(), 2090u);
    EXPECT_FALSE(pacer.picture_may_go(3, 2050)) << "changed again";
    EXPECT_EQ(pacer.picture_hold(), 2130u);
    EXPECT_FALSE(pacer.picture_may_go(3, 2129));
    EXPECT_TRUE(pacer.picture_may_go(3, 2130));

    FramePacer fast;
    fast.picture_sent(0, 1000);
    EXPECT_TRUE(fast.picture_may_go(2, 1)) << "a fast link does not wait";
}

}  // namespace
