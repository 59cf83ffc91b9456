// SPDX-License-Identifier: GPL-2.0-or-later
// Console key events to the PC keyboard's make and break bytes.
#include "hosts/console/console_keys.h"

#include <algorithm>

namespace console {

pc::PcKey pc_key_of(const KeyEvent& event) {
    // Num Lock comes flagged as a grey key, with Pause's scan code; the PC
    // sends it plain.
    if (event.virtual_key == VK_NUMLOCK_KEY) return pc::PcKey::NumLock;
    bool extended = (event.control_state & ENHANCED_KEY) != 0;
    for (int k = 1; k < static_cast<int>(pc::PcKey::Count); ++k) {
        auto key = static_cast<pc::PcKey>(k);
        pc::KeyCodes codes = pc::key_codes(key);
        if (codes.make == event.scan_code && codes.extended == extended) return key;
    }
    return pc::PcKey::None;
}

pc::Modifiers modifiers_of(uint32_t control_state) {
    pc::Modifiers modifiers;
    modifiers.shift = (control_state & SHIFT_PRESSED) != 0;
    modifiers.ctrl = (control_state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    modifiers.alt = (control_state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    modifiers.caps_lock = (control_state & CAPSLOCK_ON) != 0;
    modifiers.num_lock = (control_state & NUMLOCK_ON) != 0;
    return modifiers;
}

// A repeat count above one is the console folding repeats together: each
// is a make of its own, as the typematic sends them.
bool ConsoleKeyboard::deliver(const KeyEvent& event) {
    pc::PcKey key = pc_key_of(event);
    if (key == pc::PcKey::None) return false;
    if (!event.down) {
        // A release of a key pressed before the launcher started is the
        // keyboard's too; the PC takes it as it comes.
        down_.erase(key);
        pc::release_key(key);
        return true;
    }
    down_.insert(key);
    pc::Modifiers modifiers = modifiers_of(event.control_state);
    for (uint16_t i = 0; i < std::max<uint16_t>(event.repeat_count, 1); ++i) pc::press_key(key, modifiers);
    return true;
}

bool ConsoleKeyboard::release_all() {
    for (pc::PcKey key : down_) pc::release_key(key);
    bool any = !down_.empty();
    down_.clear();
    return any;
}

}  // namespace console
