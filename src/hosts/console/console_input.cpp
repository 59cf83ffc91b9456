// SPDX-License-Identifier: GPL-2.0-or-later
// The console's input queue, paced by the launcher's passes.
#include "hosts/console/console_input.h"

#include "pc/host.h"
#include "pc/pc.h"

namespace console {

namespace {

// One end of a pass gone by for each press still waited on.
template <typename Key>
void age(std::map<Key, int>& fresh) {
    // A count of 1 goes at the first end of a pass, a count of 2 at the second; erase hands back
    // the next iterator, so the walk survives the removal.
    for (auto it = fresh.begin(); it != fresh.end();) it = --it->second == 0 ? fresh.erase(it) : std::next(it);
}

}  // namespace

// True holds the front event, and with it everything queued behind it, so order is kept.
bool ConsoleInput::must_wait(const InputEvent& event) const {
    if (event.kind == InputEvent::Kind::Key) return !event.key.down && fresh_keys_.count(pc_key_of(event.key)) != 0;
    if (event.kind != InputEvent::Kind::Mouse) return false;
    // A mouse event carries the whole button state, so a release is a bit set in buttons_ and
    // clear in the event. With buttons_ 1, an event of 0 and button 1 still fresh, 1 & ~0 & 1 is 1
    // and the event waits.
    for (const auto& [button, ends] : fresh_buttons_)
        if ((buttons_ & ~event.mouse.buttons & button) != 0) return true;
    return false;
}

bool ConsoleInput::hand_over(const InputEvent& event) {
    int ends = pc::pass_ends_before_release(at_pass_end_);
    switch (event.kind) {
    case InputEvent::Kind::Key:
        // A repeated make while the key is held starts the count afresh.
        if (event.key.down) fresh_keys_[pc_key_of(event.key)] = ends;
        return keyboard_.deliver(event.key);
    case InputEvent::Kind::Mouse: {
        uint16_t buttons = event.mouse.buttons & MOUSE_BUTTONS;
        // Walks the bits 1, 2 and 4; just those newly down get a count, so moving with a button
        // held does not prolong its wait.
        for (uint16_t button = 1; button <= MOUSE_BUTTONS; button <<= 1)
            if ((buttons & ~buttons_ & button) != 0) fresh_buttons_[button] = ends;
        buttons_ = buttons;
        // Cells become pixels, 8 to a cell each way: column 10, row 5 is (80, 40).
        pc::mouse_input(static_cast<int16_t>(event.mouse.column * 8), static_cast<int16_t>(event.mouse.row * 8),
                        buttons);
        return true;
    }
    case InputEvent::Kind::FocusLost: return keyboard_.release_all();
    }
    return false;
}

bool ConsoleInput::deliver(bool end_of_pass) {
    // Set before the queue is drained, as hand_over reads it to choose the count for each press.
    at_pass_end_ = end_of_pass;
    if (end_of_pass) {
        age(fresh_keys_);
        age(fresh_buttons_);
    }
    bool any = false;
    while (!queue_.empty() && !must_wait(queue_.front())) {
        // hand_over stands first so that it runs even when any is already true.
        any = hand_over(queue_.front()) || any;
        queue_.pop_front();
    }
    return any;
}

void ConsoleInput::let_go() {
    queue_.clear();
    keyboard_.release_all();
    if (buttons_ != 0) {
        const pc::MouseDriver& driver = pc::mouse_driver();
        // The driver's own position is passed back, so the buttons go up without the pointer
        // moving.
        pc::mouse_input(driver.x, driver.y, 0);
        buttons_ = 0;
    }
    fresh_keys_.clear();
    fresh_buttons_.clear();
}

}  // namespace console
