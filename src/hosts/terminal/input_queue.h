// SPDX-License-Identifier: GPL-2.0-or-later
// Decoded input on its way to the PC, paced so that the main loop sees every
// key: one idle call delivers queued input up to and including one key press
// or one change of the mouse buttons, the rest waits for the next call.
//
// Where the terminal reports no releases, we make them up, and they go out
// only at ends of passes, so that a pass sees each key down however long it
// pauses. A key that arrives in a read with others, or alone but not as part
// of a stream, is a tap: down for exactly one pass. A paced stream of one
// key, each in its own read (the terminal's auto-repeat), is that key held
// from its third press on: it stays down while the stream lasts, and its
// release follows a gap that covers the stream's interval. Never more presses
// wait than the BIOS buffer holds; the rest are dropped, as a full buffer
// drops them. Pure: no I/O.
#pragma once

#include "hosts/terminal/input_decoder.h"
#include "pc/keyboard_table.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace terminal {

struct PcInput {
    enum class Kind : uint8_t { Press, Release, Mouse };
    Kind kind = Kind::Press;
    pc::PcKey key = pc::PcKey::None;
    pc::Modifiers modifiers;
    bool paced = false;       // a press or release we made up: delivered at ends of passes
    bool with_press = false;  // a made-up release that goes with its press (a tap typed during a wait)
    int16_t x = 0, y = 0;     // virtual pixels, 8 per cell
    uint16_t buttons = 0;     // bit 0 left, 1 right, 2 middle
};

class InputQueue {
public:
    // Presses of one key this close together, each in its own read, are the
    // terminal repeating a held key.
    static constexpr uint64_t REPEAT_WINDOW_MS = 90;
    // The longest a held key stays down after its last repeat.
    static constexpr uint64_t MAX_RELEASE_GAP_MS = 150;
    // Presses in a stream before it is a hold: a quick double tap is two taps.
    static constexpr int STREAM_PRESSES = 3;
    // The shortest interval, on average, of a terminal's repeat (keyboards
    // repeat at most 30 times a second): presses that come faster, each in
    // its own read, were sent at once (a script, a busy link), not held.
    static constexpr uint64_t MIN_REPEAT_INTERVAL_MS = 20;

    // The key and mouse events of one read, as it came at now_ms.
    // reports_releases: the terminal sends repeat and release events.
    // left, top: the terminal cell (from 1) that shows the screen's cell (1, 1).
    // during_wait: read while the launcher waits inside a pass (an
    // animation, an arrow's pause). A tap typed then reaches the PC then,
    // press and release, as interrupt 9 would have taken both: the pass
    // after sees the release, as on the PC, and does not act on it again.
    void add_read(const std::vector<InputEvent>& events, uint64_t now_ms, bool reports_releases, int left, int top,
                  bool during_wait = false);
    // Each idle call, first: whether it ends a pass. A mouse button's
    // release waits until a whole pass has seen it down, so that a click
    // that comes during a wait is not over before any control looks.
    void idle_call(bool end_of_pass);

    // What one idle call hands to the PC; end_of_pass as for pc::Host::idle.
    std::vector<PcInput> next_step(bool end_of_pass, uint64_t now_ms);
    // Whether next_step would hand anything over.
    bool ready(bool end_of_pass, uint64_t now_ms) const;
    // When the made-up release of a held key falls due.
    std::optional<uint64_t> deadline() const;
    bool empty() const { return queue_.empty() && !held_; }
    // Whether the PC sees a key or a mouse button down.
    bool holding() const { return keys_down_.any() || delivered_buttons_ != 0 || held_.has_value(); }
    // Everything waiting dropped, and what the PC sees down let go of: the
    // releases to hand over.
    std::vector<PcInput> let_go();

private:
    struct HeldKey {
        pc::PcKey key = pc::PcKey::None;
        pc::Modifiers modifiers;
        uint64_t release_at_ms = 0;
    };

    void add_key(const InputEvent& key, bool reports_releases);
    void add_mouse(const InputEvent& mouse, int left, int top);
    void add_tap(const InputEvent& key, bool lone, uint64_t now_ms, bool during_wait);
    bool release_waits_for_pass(const PcInput& input) const;
    void add_repeat(const InputEvent& key, uint64_t now_ms);
    bool is_repeat(const std::vector<InputEvent>& events, uint64_t now_ms) const;
    bool push_press(PcInput press);
    void release_held_if_due(uint64_t now_ms);

    std::deque<PcInput> queue_;
    uint16_t buttons_ = 0;            // as queued
    uint16_t delivered_buttons_ = 0;  // as the PC last saw them
    int16_t last_x_ = 0, last_y_ = 0;
    pc::PcKey last_pressed_ = pc::PcKey::None;
    std::bitset<static_cast<size_t>(pc::PcKey::Count)> keys_down_;  // as the PC saw them
    // The stream of lone presses being watched, and the key it holds down.
    pc::PcKey stream_key_ = pc::PcKey::None;
    int stream_presses_ = 0;
    uint64_t stream_last_ms_ = 0;
    uint64_t stream_first_ms_ = 0;
    std::optional<uint64_t> last_press_read_ms_;
    // Ends of passes still to come before a button pressed may be let go.
    int pass_ends_before_release_ = 0;
    bool at_pass_end_ = true;
    std::optional<HeldKey> held_;
};

}  // namespace terminal
