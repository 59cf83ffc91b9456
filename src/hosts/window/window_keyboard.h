// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard at the window's edge: SDL's scancodes (key positions) to
// PC keys by one table, the Shift, Ctrl and Alt keys held and the lock
// states, and the keyboard's own typematic repeat: only the key pressed
// last repeats, and any other press or release ends its repeats.
#pragma once

#include "pc/keyboard_table.h"

#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <set>

namespace window {

pc::PcKey pc_key_of(SDL_Scancode scancode);

// The PC keyboard's default typematic: half a second, then 10.9 a second.
constexpr uint64_t TYPEMATIC_DELAY_MS = 500;
constexpr uint64_t TYPEMATIC_INTERVAL_MS = 92;
constexpr uint64_t NO_REPEAT = UINT64_MAX;

class WindowKeyboard {
public:
    // The lock states the desktop had when the window opened.
    void set_locks(bool caps_lock, bool num_lock);

    // A key went down or up: its make or break bytes go to the keyboard
    // controller. Presses of a key already down (the desktop's repeat) are
    // ignored. Returns whether the key is a PC key.
    bool key_down(SDL_Scancode scancode, uint64_t now_ms);
    bool key_up(SDL_Scancode scancode);
    // Makes of the repeating key that are due; returns whether there were any.
    bool repeat_due(uint64_t now_ms);
    uint64_t next_repeat_ms() const { return repeating_ == pc::PcKey::None ? NO_REPEAT : next_repeat_ms_; }
    pc::PcKey repeating() const { return repeating_; }
    // The repeating key was let go, though its break is not sent yet.
    void stop_repeat() { repeating_ = pc::PcKey::None; }
    // Breaks for every key still down (the window lost the keyboard).
    void release_all();

    pc::Modifiers modifiers() const;

private:
    std::set<pc::PcKey> down_;
    pc::PcKey repeating_ = pc::PcKey::None;
    uint64_t next_repeat_ms_ = 0;
    bool caps_lock_ = false;
    bool num_lock_ = false;
};

}  // namespace window
