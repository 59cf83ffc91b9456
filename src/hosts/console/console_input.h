// SPDX-License-Identifier: GPL-2.0-or-later
// Console input on its way to the PC. Events are queued as the console gives
// them and handed over in order, except that the release of a key or a
// button that went down waits until a pass has looked since: each press is
// seen by at least one pass of the launcher's polling loops, however quickly
// it was let go.
#pragma once

#include "hosts/console/console_keys.h"

#include <cstdint>
#include <deque>
#include <map>

namespace console {

// MOUSE_EVENT_RECORD's button bits are the driver's own: 1 left, 2 right,
// 4 middle.
constexpr uint16_t MOUSE_BUTTONS = 0x0007;

struct MouseEvent {
    int column = 0, row = 0;  // the cell, from 0
    uint16_t buttons = 0;
};

struct InputEvent {
    enum class Kind { Key, Mouse, FocusLost };
    Kind kind = Kind::Key;
    KeyEvent key;
    MouseEvent mouse;
};

class ConsoleInput {
public:
    void add(const InputEvent& event) { queue_.push_back(event); }
    // Hands what is due to the PC; returns whether the PC received anything.
    bool deliver(bool end_of_pass);
    bool empty() const { return queue_.empty(); }
    // Every key and button let go, the queue dropped: the launcher pauses.
    void let_go();

private:
    bool must_wait(const InputEvent& event) const;
    bool hand_over(const InputEvent& event);

    std::deque<InputEvent> queue_;
    ConsoleKeyboard keyboard_;
    bool at_pass_end_ = false;  // of the delivery under way
    // Keys and buttons that went down, and the ends of passes their
    // releases still wait for.
    std::map<pc::PcKey, int> fresh_keys_;
    std::map<uint16_t, int> fresh_buttons_;
    uint16_t buttons_ = 0;
};

}  // namespace console
