// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard at the Windows console's edge. A console key event already
// carries the key's own set-1 scan code (with a flag for the grey, 0xE0
// keys), so translating it is a look-up in the PC's table, not a guess;
// presses and releases come as the keyboard made them, and the console's
// repeats of a held key are the typematic.
#pragma once

#include "pc/keyboard_table.h"

#include <cstdint>
#include <set>

namespace console {

// What one KEY_EVENT_RECORD says, in plain values so that this file needs
// no Windows header. The state bits are the console's own.
struct KeyEvent {
    bool down = false;
    uint16_t repeat_count = 1;
    uint16_t virtual_key = 0;
    uint16_t scan_code = 0;
    uint32_t control_state = 0;
};

constexpr uint32_t RIGHT_ALT_PRESSED = 0x0001;
constexpr uint32_t LEFT_ALT_PRESSED = 0x0002;
constexpr uint32_t RIGHT_CTRL_PRESSED = 0x0004;
constexpr uint32_t LEFT_CTRL_PRESSED = 0x0008;
constexpr uint32_t SHIFT_PRESSED = 0x0010;
constexpr uint32_t NUMLOCK_ON = 0x0020;
constexpr uint32_t CAPSLOCK_ON = 0x0080;
constexpr uint32_t ENHANCED_KEY = 0x0100;
constexpr uint16_t VK_NUMLOCK_KEY = 0x90;

// The PC key of a console key event; None for keys the PC keyboard of the
// table has not (Print Screen, Pause, the Windows keys).
pc::PcKey pc_key_of(const KeyEvent& event);
pc::Modifiers modifiers_of(uint32_t control_state);

class ConsoleKeyboard {
public:
    // Hands the event's make or break bytes to the keyboard controller;
    // returns whether the PC received anything.
    bool deliver(const KeyEvent& event);
    // Breaks for every key still down (the console lost the focus).
    bool release_all();

private:
    std::set<pc::PcKey> down_;
};

}  // namespace console
