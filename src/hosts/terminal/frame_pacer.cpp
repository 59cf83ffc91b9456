// SPDX-License-Identifier: GPL-2.0-or-later
// Frame and picture pacing.
#include "hosts/terminal/frame_pacer.h"

#include <algorithm>

namespace terminal {

namespace {

// After a frame, a device attributes query: its answer comes back once the
// terminal has shown everything before it, however slow the link. Without
// an answer the next frame goes after ANSWER_WAIT_MS and the time the
// frame's bytes take at SLOWEST_LINK bytes a second.
constexpr const char* FRAME_ANSWER_QUERY = "\x1b[c";
constexpr uint64_t ANSWER_WAIT_MS = 1000;
constexpr uint64_t SLOWEST_LINK = 500;
// On a link so slow that a picture takes longer than SLOW_PICTURE_MS to go
// out, pictures sent while the colours keep changing show what is long gone:
// the newest one waits until the display has stood still for SETTLE_MS (a
// fade step is 31 ms).
constexpr uint64_t SLOW_PICTURE_MS = 1000;
constexpr uint64_t SETTLE_MS = 80;
// Large pixel images (sixels at big cells) go at most at this many bytes a
// second, more than any terminal draws them: a fade then skips steps
// rather than spend a core on bytes that no one sees.
constexpr uint64_t PICTURE_BYTES_PER_SECOND = 2000000;
// How long after the probe its answer may still come (a slow link, a far
// terminal) before the terminal is taken to answer nothing.
constexpr uint64_t LATE_PROBE_MS = 500;

}  // namespace

void FramePacer::terminal_answers(uint64_t round_trip_ms) {
    terminal_answers_ = true;
    round_trip_ms_ = round_trip_ms;
}

// A missed answer may be the first of many (a terminal that answered the
// probe only): frames go by time alone until an answer comes again.
bool FramePacer::link_ready(uint64_t now_ms, bool output_waiting) {
    if (holding_for_probe(now_ms)) return false;
    if (awaiting_answer_ && now_ms >= answer_deadline_ms_) {
        awaiting_answer_ = false;
        answers_missed_ = true;
    }
    if (next_frame_ms_ != 0 && now_ms >= next_frame_ms_) next_frame_ms_ = 0;
    if (output_waiting) return false;
    return !awaiting_answer_ && next_frame_ms_ == 0;
}

std::optional<uint64_t> FramePacer::frame_due() const {
    if (unconfirmed_frame_ && probe_outstanding_) return probe_sent_ms_ + LATE_PROBE_MS;
    return next_frame_ms_ != 0 ? std::optional<uint64_t>(next_frame_ms_) : std::nullopt;
}

// After the first frame, while the probe's answer may still come: the
// terminal's own buffer takes a few frames at once, and on a slow link they
// would all be old by the time they show.
bool FramePacer::holding_for_probe(uint64_t now_ms) {
    if (!unconfirmed_frame_ || !probe_outstanding_) return false;
    if (now_ms < probe_sent_ms_ + LATE_PROBE_MS) return true;
    unconfirmed_frame_ = false;  // a terminal that answers nothing
    return false;
}

// While the probe's answer is still to come (a far terminal, or a slow
// link), the first frame asks too; once the probe's answer has come, the
// next frame waits for the first one's, which tells the link's speed.
std::string FramePacer::answer_query() const {
    return terminal_answers_ || (probe_outstanding_ && !measure_tried_) ? FRAME_ANSWER_QUERY : "";
}

void FramePacer::frame_sent(uint64_t now_ms, size_t bytes) {
    frame_sent_ms_ = now_ms;
    frame_bytes_ = bytes;
    if (answers_missed_) {
        // The query still goes, so that an answer can end this, but the
        // next frame waits only for the time the link took per byte.
        uint64_t takes = static_cast<uint64_t>(static_cast<double>(bytes) * link_ms_per_byte_);
        next_frame_ms_ = takes > 0 ? now_ms + takes : 0;
        return;
    }
    answer_deadline_ms_ = now_ms + ANSWER_WAIT_MS + bytes * 1000 / SLOWEST_LINK;
    if (!terminal_answers_) {
        // Awaited only once the terminal is known to answer at all.
        measure_tried_ = true;
        unconfirmed_frame_ = true;
        return;
    }
    awaiting_answer_ = true;
}

// How fast the link carried the frame, beyond the round trip that any
// answer takes (a distant terminal is not a slow one).
void FramePacer::frame_answered(uint64_t now_ms) {
    // On a slow link the probe's own answer may come after its window:
    // frames are paced from then on.
    terminal_answers_ = true;
    answers_missed_ = false;
    if (probe_outstanding_) {
        probe_outstanding_ = false;
        round_trip_ms_ = now_ms - probe_sent_ms_;
        awaiting_answer_ = unconfirmed_frame_;
        unconfirmed_frame_ = false;
        return;
    }
    if (!awaiting_answer_) return;
    awaiting_answer_ = false;
    uint64_t took = now_ms - frame_sent_ms_;
    round_trip_ms_ = std::min(round_trip_ms_, took);
    if (frame_bytes_ < 64) return;
    link_ms_per_byte_ = static_cast<double>(took - round_trip_ms_) / frame_bytes_;
    link_known_ = true;
}

void FramePacer::probe_unanswered(uint64_t sent_ms) {
    probe_outstanding_ = true;
    probe_sent_ms_ = sent_ms;
}

std::optional<uint64_t> FramePacer::answer_deadline() const {
    return awaiting_answer_ ? std::optional<uint64_t>(answer_deadline_ms_) : std::nullopt;
}

bool FramePacer::picture_may_go(uint64_t generation, uint64_t now_ms) {
    if (generation != seen_generation_) {
        seen_generation_ = generation;
        last_change_ms_ = now_ms;
    }
    hold_until_ms_ = 0;
    uint64_t next = picture_sent_ms_ + picture_bytes_ * 1000 / PICTURE_BYTES_PER_SECOND;
    bool slow = static_cast<double>(picture_bytes_) * link_ms_per_byte_ > SLOW_PICTURE_MS;
    if (slow) next = std::max(next, last_change_ms_ + SETTLE_MS);
    if (now_ms >= next) return true;
    hold_until_ms_ = next;
    return false;
}

void FramePacer::picture_sent(uint64_t now_ms, size_t bytes) {
    picture_sent_ms_ = now_ms;
    picture_bytes_ = bytes;
}

std::optional<uint64_t> FramePacer::picture_hold() const {
    return hold_until_ms_ != 0 ? std::optional<uint64_t>(hold_until_ms_) : std::nullopt;
}

bool FramePacer::take_hold_over(uint64_t now_ms) {
    if (hold_until_ms_ == 0 || now_ms < hold_until_ms_) return false;
    hold_until_ms_ = 0;
    return true;
}

}  // namespace terminal
