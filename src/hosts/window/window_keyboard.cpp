// SPDX-License-Identifier: GPL-2.0-or-later
// SDL scancodes to the PC keyboard, and its typematic repeat.
#include "hosts/window/window_keyboard.h"

namespace window {

namespace {

// Turns SDL key positions into PC key makes and breaks, and makes the typematic repeats itself. A
// press or release is looked up in one table, checked against the set of PC keys held down, and
// only then passed to pc::press_key or pc::release_key. That set also yields the Shift, Ctrl and
// Alt state sent with each make, while the two lock states are flags of their own. A new press
// arms the repeat timer, and repeat_due must then be called again and again with the same clock as
// key_down for the repeats to come.
struct KeyPosition {
    SDL_Scancode scancode;
    pc::PcKey key;
};

using K = pc::PcKey;
// Two scancodes may share a PC key, as BACKSLASH and NONUSHASH do. They then count as one key in
// down_: the second press sends nothing, and the first release sends the break.
constexpr KeyPosition POSITIONS[] = {
    {SDL_SCANCODE_ESCAPE, K::Esc},
    {SDL_SCANCODE_F1, K::F1},
    {SDL_SCANCODE_F2, K::F2},
    {SDL_SCANCODE_F3, K::F3},
    {SDL_SCANCODE_F4, K::F4},
    {SDL_SCANCODE_F5, K::F5},
    {SDL_SCANCODE_F6, K::F6},
    {SDL_SCANCODE_F7, K::F7},
    {SDL_SCANCODE_F8, K::F8},
    {SDL_SCANCODE_F9, K::F9},
    {SDL_SCANCODE_F10, K::F10},
    {SDL_SCANCODE_F11, K::F11},
    {SDL_SCANCODE_F12, K::F12},
    {SDL_SCANCODE_GRAVE, K::Backquote},
    {SDL_SCANCODE_1, K::Digit1},
    {SDL_SCANCODE_2, K::Digit2},
    {SDL_SCANCODE_3, K::Digit3},
    {SDL_SCANCODE_4, K::Digit4},
    {SDL_SCANCODE_5, K::Digit5},
    {SDL_SCANCODE_6, K::Digit6},
    {SDL_SCANCODE_7, K::Digit7},
    {SDL_SCANCODE_8, K::Digit8},
    {SDL_SCANCODE_9, K::Digit9},
    {SDL_SCANCODE_0, K::Digit0},
    {SDL_SCANCODE_MINUS, K::Minus},
    {SDL_SCANCODE_EQUALS, K::Equals},
    {SDL_SCANCODE_BACKSPACE, K::Backspace},
    {SDL_SCANCODE_TAB, K::Tab},
    {SDL_SCANCODE_Q, K::Q},
    {SDL_SCANCODE_W, K::W},
    {SDL_SCANCODE_E, K::E},
    {SDL_SCANCODE_R, K::R},
    {SDL_SCANCODE_T, K::T},
    {SDL_SCANCODE_Y, K::Y},
    {SDL_SCANCODE_U, K::U},
    {SDL_SCANCODE_I, K::I},
    {SDL_SCANCODE_O, K::O},
    {SDL_SCANCODE_P, K::P},
    {SDL_SCANCODE_LEFTBRACKET, K::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, K::RightBracket},
    {SDL_SCANCODE_BACKSLASH, K::Backslash},
    {SDL_SCANCODE_NONUSHASH, K::Backslash},
    {SDL_SCANCODE_CAPSLOCK, K::CapsLock},
    {SDL_SCANCODE_A, K::A},
    {SDL_SCANCODE_S, K::S},
    {SDL_SCANCODE_D, K::D},
    {SDL_SCANCODE_F, K::F},
    {SDL_SCANCODE_G, K::G},
    {SDL_SCANCODE_H, K::H},
    {SDL_SCANCODE_J, K::J},
    {SDL_SCANCODE_K, K::K},
    {SDL_SCANCODE_L, K::L},
    {SDL_SCANCODE_SEMICOLON, K::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, K::Quote},
    {SDL_SCANCODE_RETURN, K::Enter},
    {SDL_SCANCODE_LSHIFT, K::LeftShift},
    {SDL_SCANCODE_Z, K::Z},
    {SDL_SCANCODE_X, K::X},
    {SDL_SCANCODE_C, K::C},
    {SDL_SCANCODE_V, K::V},
    {SDL_SCANCODE_B, K::B},
    {SDL_SCANCODE_N, K::N},
    {SDL_SCANCODE_M, K::M},
    {SDL_SCANCODE_COMMA, K::Comma},
    {SDL_SCANCODE_PERIOD, K::Period},
    {SDL_SCANCODE_SLASH, K::Slash},
    {SDL_SCANCODE_RSHIFT, K::RightShift},
    {SDL_SCANCODE_LCTRL, K::LeftCtrl},
    {SDL_SCANCODE_LALT, K::LeftAlt},
    {SDL_SCANCODE_SPACE, K::Space},
    {SDL_SCANCODE_RALT, K::RightAlt},
    {SDL_SCANCODE_RCTRL, K::RightCtrl},
    {SDL_SCANCODE_INSERT, K::Insert},
    {SDL_SCANCODE_DELETE, K::Delete},
    {SDL_SCANCODE_HOME, K::Home},
    {SDL_SCANCODE_END, K::End},
    {SDL_SCANCODE_PAGEUP, K::PageUp},
    {SDL_SCANCODE_PAGEDOWN, K::PageDown},
    {SDL_SCANCODE_UP, K::Up},
    {SDL_SCANCODE_DOWN, K::Down},
    {SDL_SCANCODE_LEFT, K::Left},
    {SDL_SCANCODE_RIGHT, K::Right},
    {SDL_SCANCODE_NUMLOCKCLEAR, K::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, K::ScrollLock},
    {SDL_SCANCODE_KP_0, K::Keypad0},
    {SDL_SCANCODE_KP_1, K::Keypad1},
    {SDL_SCANCODE_KP_2, K::Keypad2},
    {SDL_SCANCODE_KP_3, K::Keypad3},
    {SDL_SCANCODE_KP_4, K::Keypad4},
    {SDL_SCANCODE_KP_5, K::Keypad5},
    {SDL_SCANCODE_KP_6, K::Keypad6},
    {SDL_SCANCODE_KP_7, K::Keypad7},
    {SDL_SCANCODE_KP_8, K::Keypad8},
    {SDL_SCANCODE_KP_9, K::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, K::KeypadPeriod},
    {SDL_SCANCODE_KP_PLUS, K::KeypadPlus},
    {SDL_SCANCODE_KP_MINUS, K::KeypadMinus},
    {SDL_SCANCODE_KP_MULTIPLY, K::KeypadStar},
    {SDL_SCANCODE_KP_DIVIDE, K::KeypadSlash},
    {SDL_SCANCODE_KP_ENTER, K::KeypadEnter},
};

bool is_shift(pc::PcKey key) { return key == K::LeftShift || key == K::RightShift; }
bool is_ctrl(pc::PcKey key) { return key == K::LeftCtrl || key == K::RightCtrl; }
bool is_alt(pc::PcKey key) { return key == K::LeftAlt || key == K::RightAlt; }

}  // namespace

// A scancode missing from the table gives None, which the callers take as "not a PC key".
pc::PcKey pc_key_of(SDL_Scancode scancode) {
    for (const KeyPosition& position : POSITIONS)
        if (position.scancode == scancode) return position.key;
    return K::None;
}

// Sets the flags without sending any key; later presses of the lock keys toggle from here.
void WindowKeyboard::set_locks(bool caps_lock, bool num_lock) {
    caps_lock_ = caps_lock;
    num_lock_ = num_lock;
}

pc::Modifiers WindowKeyboard::modifiers() const {
    pc::Modifiers modifiers;
    // Each flag is or-ed over all held keys, so letting go of one Shift while the other is down
    // leaves shift set.
    for (pc::PcKey key : down_) {
        modifiers.shift = modifiers.shift || is_shift(key);
        modifiers.ctrl = modifiers.ctrl || is_ctrl(key);
        modifiers.alt = modifiers.alt || is_alt(key);
    }
    modifiers.caps_lock = caps_lock_;
    modifiers.num_lock = num_lock_;
    return modifiers;
}

bool WindowKeyboard::key_down(SDL_Scancode scancode, uint64_t now_ms) {
    pc::PcKey key = pc_key_of(scancode);
    if (key == K::None) return false;
    // The insert fails for a key already down. Leaving here keeps the desktop's repeats from
    // sending makes, toggling a lock again or pushing back the repeat timer.
    if (!down_.insert(key).second) return true;
    // The locks toggle before the make is sent, so the Caps Lock or Num Lock press already carries
    // its new state. A Shift likewise counts in its own make, being in down_ by now.
    if (key == K::CapsLock) caps_lock_ = !caps_lock_;
    if (key == K::NumLock) num_lock_ = !num_lock_;
    pc::press_key(key, modifiers());
    repeating_ = key;
    // Pressed at 1000 ms, the key first repeats at 1500 ms.
    next_repeat_ms_ = now_ms + TYPEMATIC_DELAY_MS;
    return true;
}

bool WindowKeyboard::key_up(SDL_Scancode scancode) {
    pc::PcKey key = pc_key_of(scancode);
    // A PC key that is not held, such as one let go after release_all, sends no second break but
    // still returns true.
    if (key == K::None || down_.erase(key) == 0) return key != K::None;
    pc::release_key(key);
    // The key before it does not take up repeating again, as on the PC.
    if (key == repeating_) repeating_ = K::None;
    return true;
}

// One make a call: a host that was held up does not send a burst.
bool WindowKeyboard::repeat_due(uint64_t now_ms) {
    if (repeating_ == K::None || now_ms < next_repeat_ms_) return false;
    pc::press_key(repeating_, modifiers());
    // Stepping from the due time, not from now, keeps the rate even when calls come a little late:
    // due at 1500 and called at 1510, the next is due at 1592.
    next_repeat_ms_ += TYPEMATIC_INTERVAL_MS;
    // When that time has passed too, the missed repeats are dropped: due at 1500 but called at
    // 1700, 1592 is over, so the next comes at 1792.
    if (next_repeat_ms_ <= now_ms) next_repeat_ms_ = now_ms + TYPEMATIC_INTERVAL_MS;
    return true;
}

// The lock flags stay as they are, since they do not depend on a key being held.
void WindowKeyboard::release_all() {
    for (pc::PcKey key : down_) pc::release_key(key);
    down_.clear();
    repeating_ = K::None;
}

}  // namespace window
