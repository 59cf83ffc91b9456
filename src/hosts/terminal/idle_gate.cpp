// SPDX-License-Identifier: GPL-2.0-or-later
// Telling passes that change nothing, so that idle can sleep until input.
#include "hosts/terminal/idle_gate.h"

namespace terminal {

namespace {

// A pass that changed nothing, and this many before it, lets the host sleep
// until input: the launcher may take a pass or two to settle after a key.
constexpr int QUIET_PASSES_BEFORE_SLEEP = 2;

}  // namespace

// Unchanged since the last end of a pass?
bool IdleGate::screen_settled(const PassView& view) {
    bool same_mode = settled_mode_ == view.video_mode;
    settled_mode_ = view.video_mode;
    bool same = view.generation == settled_generation_;
    settled_generation_ = view.generation;
    if (view.video_mode != pc::VIDEO_MODE_TEXT || view.text_frame == nullptr) return same && same_mode;
    same = same_mode && same_frame(*view.text_frame, settled_frame_);
    settled_frame_ = *view.text_frame;
    return same;
}

// Quiet: the pass took no input, waited for no moment and changed nothing
// on the screen, and no input is pending.
bool IdleGate::end_of_pass(const PassView& view, bool input_pending) {
    bool settled = screen_settled(view);
    bool quiet = settled && !timed_wait_in_pass_ && !delivered_in_pass_ && !input_pending;
    timed_wait_in_pass_ = delivered_in_pass_ = false;
    quiet_passes_ = quiet ? quiet_passes_ + 1 : 0;
    return quiet_passes_ > QUIET_PASSES_BEFORE_SLEEP;
}

}  // namespace terminal
