// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host's frames on their way out: the display is state, not a
// stream, so a frame goes only when the last one has reached the screen
// (its device attributes query answered) and only the newest state goes;
// the launcher's clock never waits for the link.
#include "hosts/terminal/terminal_host.h"

#include "hosts/terminal/terminal_device.h"

#include <algorithm>

namespace terminal {

namespace {

// After a frame, a device attributes query: its answer comes back once the
// terminal has shown everything before it, however slow the link. Without
// an answer the next frame goes after ACK_WAIT_MS and the time the frame's
// bytes take at ACK_SLOWEST_LINK bytes a second.
constexpr const char* FRAME_ACK_QUERY = "\x1b[c";
constexpr uint64_t ACK_WAIT_MS = 1000;
constexpr uint64_t ACK_SLOWEST_LINK = 500;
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
// How long the last bytes may take before a program gets the terminal or
// the launcher ends.
constexpr int DRAIN_MS = 30000;

}  // namespace

// The display is state, not a stream: while a frame is still on its way,
// later changes wait, and only the newest state goes once the link can take
// more, so that the launcher's clock never waits for the link.
// A frame's answer that is overdue is given up even while bytes wait, so
// that its deadline is not polled for again and again.
bool TerminalHost::link_ready() {
    if (awaiting_ack_ && clock_ms() >= ack_deadline_ms_) awaiting_ack_ = false;
    if (device::queued_output() > 0) return false;
    return !awaiting_ack_;
}

void TerminalHost::send_frame(const std::string& bytes) {
    if (bytes.empty()) return;
    send(bytes);
    if (!answered_attributes_) return;
    send(FRAME_ACK_QUERY);
    awaiting_ack_ = true;
    frame_sent_ms_ = clock_ms();
    frame_bytes_ = bytes.size();
    ack_deadline_ms_ = frame_sent_ms_ + ACK_WAIT_MS + bytes.size() * 1000 / ACK_SLOWEST_LINK;
}

// Everything out, and the last frame's answer read, so that it reaches
// neither a program nor the shell; then the terminal's own settings.
void TerminalHost::hand_over_terminal() {
    // When the link did not take it all, the frame's answer may never come.
    if (!device::drain_output(DRAIN_MS)) awaiting_ack_ = false;
    device::set_restore_bytes("");
    while (awaiting_ack_) {
        uint64_t now = clock_ms();
        if (now >= ack_deadline_ms_) break;
        wait_for_input(static_cast<int>(ack_deadline_ms_ - now));
    }
    awaiting_ack_ = false;
    device::leave_raw_mode();
}

// A frame's answer came: how fast the link carried it, beyond the round
// trip that any answer takes (a distant terminal is not a slow one).
void TerminalHost::frame_shown() {
    if (!awaiting_ack_) return;
    awaiting_ack_ = false;
    uint64_t took = clock_ms() - frame_sent_ms_;
    round_trip_ms_ = std::min(round_trip_ms_, took);
    if (frame_bytes_ >= 64) link_ms_per_byte_ = static_cast<double>(took - round_trip_ms_) / frame_bytes_;
}

bool TerminalHost::picture_may_go(const pc::Display& display) {
    uint64_t now = clock_ms();
    if (display.generation != seen_generation_) {
        seen_generation_ = display.generation;
        last_change_ms_ = now;
    }
    hold_until_ms_ = 0;
    uint64_t next = picture_sent_ms_ + last_picture_.size() * 1000 / PICTURE_BYTES_PER_SECOND;
    bool slow = static_cast<double>(last_picture_.size()) * link_ms_per_byte_ > SLOW_PICTURE_MS;
    if (slow) next = std::max(next, last_change_ms_ + SETTLE_MS);
    if (now >= next) return true;
    hold_until_ms_ = next;
    return false;
}

}  // namespace terminal
