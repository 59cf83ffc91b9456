// SPDX-License-Identifier: GPL-2.0-or-later
// The console's input queue, paced by the launcher's passes.
#include "hosts/console/console_input.h"

#include "pc/pc.h"

namespace console {

bool ConsoleInput::must_wait(const InputEvent& event) const {
    if (event.kind == InputEvent::Kind::Key) return !event.key.down && fresh_keys_.count(pc_key_of(event.key)) != 0;
    if (event.kind == InputEvent::Kind::Mouse) return (buttons_ & ~event.mouse.buttons & fresh_buttons_) != 0;
    return false;
}

bool ConsoleInput::hand_over(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::Key:
        if (event.key.down) fresh_keys_.insert(pc_key_of(event.key));
        return keyboard_.deliver(event.key);
    case InputEvent::Kind::Mouse: {
        uint16_t buttons = event.mouse.buttons & MOUSE_BUTTONS;
        fresh_buttons_ |= buttons & ~buttons_;
        buttons_ = buttons;
        pc::mouse_input(static_cast<int16_t>(event.mouse.column * 8), static_cast<int16_t>(event.mouse.row * 8),
                        buttons);
        return true;
    }
    case InputEvent::Kind::FocusLost: return keyboard_.release_all();
    }
    return false;
}

bool ConsoleInput::deliver(bool end_of_pass) {
    if (end_of_pass) {
        fresh_keys_.clear();
        fresh_buttons_ = 0;
    }
    bool any = false;
    while (!queue_.empty() && !must_wait(queue_.front())) {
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
        pc::mouse_input(driver.x, driver.y, 0);
        buttons_ = 0;
    }
    fresh_keys_.clear();
    fresh_buttons_ = 0;
}

}  // namespace console
