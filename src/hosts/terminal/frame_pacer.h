// SPDX-License-Identifier: GPL-2.0-or-later
// The host's frames on their way out: the display is state, not a stream,
// so a frame goes only when the last one has reached the screen (its device
// attributes query answered) and only the newest state goes; the launcher's
// clock never waits for the link. Pictures are paced as well, by their size
// and, on a slow link, until the display stands still.
// Pure: a function of the moments and events it is told of; the host sends
// the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

class FramePacer {
public:
    // The terminal answers device attributes (in the probe's window, after
    // round_trip_ms, or later): from now on each frame waits for its answer.
    void terminal_answers(uint64_t round_trip_ms);

    // Whether a frame may go: no bytes wait in the output queue and no
    // frame's answer is awaited. An answer that is overdue is given up, even
    // while bytes wait, so that its deadline is not polled for again and again.
    bool link_ready(uint64_t now_ms, bool output_waiting);
    // What follows a frame so that its answer tells when it is shown; empty
    // while the terminal is not known to answer.
    std::string answer_query() const;
    // A frame of `bytes` bytes and its answer query went out at now_ms.
    void frame_sent(uint64_t now_ms, size_t bytes);
    // A device attributes answer outside the probe: the last frame is shown.
    void frame_answered(uint64_t now_ms);
    // The link did not take its bytes in time: the answer may never come.
    void give_up_answer() { awaiting_answer_ = false; }
    bool awaiting_answer() const { return awaiting_answer_; }
    // When an awaited answer is given up.
    std::optional<uint64_t> answer_deadline() const;
    // Paced by time alone (answers stopped coming): when the next frame may go.
    std::optional<uint64_t> frame_due() const;

    // Whether the next picture of the display at `generation` may go now;
    // if not, picture_hold tells when it may.
    bool picture_may_go(uint64_t generation, uint64_t now_ms);
    void picture_sent(uint64_t now_ms, size_t bytes);
    std::optional<uint64_t> picture_hold() const;
    // Once the held picture may go: true once.
    bool take_hold_over(uint64_t now_ms);

    // The probe's queries, sent at sent_ms, got no answer in its window: a
    // far terminal or a slow link. Its answer, when it comes, is the round
    // trip, and the first frame's (asked for meanwhile) the link's speed.
    void probe_unanswered(uint64_t sent_ms);

    // Milliseconds a byte takes on the link, as the last answered frame went.
    double link_ms_per_byte() const { return link_ms_per_byte_; }
    // Whether an answer has told the link's speed yet.
    bool link_known() const { return link_known_; }

private:
    bool holding_for_probe(uint64_t now_ms);

    bool terminal_answers_ = false;
    bool awaiting_answer_ = false;
    bool answers_missed_ = false;  // the last awaited answer never came
    uint64_t next_frame_ms_ = 0;   // paced by time alone: the next frame not before
    uint64_t answer_deadline_ms_ = 0;
    uint64_t frame_sent_ms_ = 0;
    size_t frame_bytes_ = 0;
    double link_ms_per_byte_ = 0;  // 0: fast
    bool link_known_ = false;
    bool probe_outstanding_ = false;
    uint64_t probe_sent_ms_ = 0;
    // The first frame sent while the probe's answer was still to come asked
    // for an answer as well (measure_tried_), not yet awaited.
    bool measure_tried_ = false;
    bool unconfirmed_frame_ = false;
    uint64_t round_trip_ms_ = 0;  // the quickest answer yet

    uint64_t seen_generation_ = 0, last_change_ms_ = 0;
    uint64_t hold_until_ms_ = 0;  // 0: no picture waits for the display to settle
    uint64_t picture_sent_ms_ = 0;
    size_t picture_bytes_ = 0;
};

}  // namespace terminal
