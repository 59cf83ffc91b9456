// SPDX-License-Identifier: GPL-2.0-or-later
// When the host may sleep until input: once passes of the launcher's
// polling loops change nothing. Pure: it is told of each idle call, of
// input handed to the PC and of what the screen shows at a pass's end.
#pragma once

#include "hosts/terminal/screen_renderer.h"

#include <cstdint>

namespace terminal {

// What the player would see at the end of a pass.
struct PassView {
    uint64_t generation = 0;  // display memory's
    uint8_t video_mode = 0;
    // The text screen with the pointer drawn in; only read in text mode, where
    // the status line is rewritten every pass, so that the generation alone
    // does not tell.
    const Frame* text_frame = nullptr;
};

class IdleGate {
public:
    // The launcher waits for a moment inside a pass (an animation, an
    // arrow's pause): that pass is not quiet.
    void timed_wait() { timed_wait_in_pass_ = true; }
    // Input went to the PC during this pass.
    void delivered() { delivered_in_pass_ = true; }
    // A pass ends. input_pending: a key or button is down, input waits in
    // the queue or the decoder, or a key waits in the keyboard buffer (the
    // menu reads one character a pass, and a question asked later must not
    // find keys left from before). Returns whether nothing can change until
    // input comes.
    bool end_of_pass(const PassView& view, bool input_pending);

private:
    bool screen_settled(const PassView& view);

    bool timed_wait_in_pass_ = false;
    bool delivered_in_pass_ = false;
    int quiet_passes_ = 0;
    uint64_t settled_generation_ = 0;
    uint8_t settled_mode_ = 0;
    Frame settled_frame_{};
};

}  // namespace terminal
