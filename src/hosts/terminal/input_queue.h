// Decoded input on its way to the PC, paced so that the main loop sees every
// key: one idle call delivers queued input up to and including one key press
// or one change of the mouse buttons, the rest waits for the next call.
// Where the terminal reports no releases, each press or auto-repeat is
// followed by its own release, and both are made up by us: they go out only
// at the end of a pass, the press at one and the release at the next, so
// that exactly one pass sees the key down however long the pass pauses.
// Pure: no I/O.
#pragma once

#include "hosts/terminal/input_decoder.h"
#include "pc/keyboard_table.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace terminal {

struct PcInput {
    enum class Kind : uint8_t { Press, Release, Mouse };
    Kind kind = Kind::Press;
    pc::PcKey key = pc::PcKey::None;
    pc::Modifiers modifiers;
    bool paced = false;    // a press or release we made up: delivered at ends of passes
    int16_t x = 0, y = 0;  // virtual pixels, 8 per cell
    uint16_t buttons = 0;  // bit 0 left, 1 right, 2 middle
};

class InputQueue {
public:
    // reports_releases: the terminal sends repeat and release events.
    void add_key(const InputEvent& key, bool reports_releases);
    // left, top: the terminal cell (from 1) that shows the screen's cell (1, 1).
    void add_mouse(const InputEvent& mouse, int left, int top);

    // What one idle call hands to the PC; end_of_pass as for pc::Host::idle.
    std::vector<PcInput> next_step(bool end_of_pass);
    // Whether next_step would hand anything over.
    bool ready(bool end_of_pass) const;
    bool empty() const { return queue_.empty(); }
    void clear();

private:
    std::deque<PcInput> queue_;
    uint16_t buttons_ = 0;            // as queued
    uint16_t delivered_buttons_ = 0;  // as the PC last saw them
    pc::PcKey last_pressed_ = pc::PcKey::None;
};

}  // namespace terminal
