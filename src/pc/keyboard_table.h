// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard (US layout): key positions, their set-1 codes and the BIOS
// buffer entries they produce. Hosts translate their input to PcKey once, at
// the edge, and the PC takes it from there.
#pragma once

#include <cstdint>

namespace pc {

enum class PcKey : uint8_t {
    None,
    Esc,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Backquote,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Digit0,
    Minus,
    Equals,
    Backspace,
    Tab,
    Q,
    W,
    E,
    R,
    T,
    Y,
    U,
    I,
    O,
    P,
    LeftBracket,
    RightBracket,
    Backslash,
    CapsLock,
    A,
    S,
    D,
    F,
    G,
    H,
    J,
    K,
    L,
    Semicolon,
    Quote,
    Enter,
    LeftShift,
    Z,
    X,
    C,
    V,
    B,
    N,
    M,
    Comma,
    Period,
    Slash,
    RightShift,
    LeftCtrl,
    LeftAlt,
    Space,
    RightAlt,
    RightCtrl,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Up,
    Down,
    Left,
    Right,
    NumLock,
    ScrollLock,
    // The numeric keypad: the digits are also the cursor keys of the grey
    // block, with their codes but without the 0xE0 prefix.
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPeriod,
    KeypadPlus,
    KeypadMinus,
    KeypadStar,
    KeypadSlash,
    KeypadEnter,
    Count
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // The lock states, as the BIOS keeps them: Caps Lock turns the letters'
    // case, Num Lock the keypad's digit keys into digits; Shift undoes either.
    bool caps_lock = false;
    bool num_lock = false;
};

struct KeyCodes {
    uint8_t make;   // set-1 make code; the break code is make | 0x80
    bool extended;  // a grey key: 0xE0 comes before the make and the break
};

KeyCodes key_codes(PcKey key);

// The BIOS buffer entry a press produces with these modifiers
// (scan code << 8 | character), or NO_BUFFER_ENTRY.
int32_t buffer_entry(PcKey key, Modifiers modifiers);

// Deliver a key's make bytes (the last one with its buffer entry) or its break
// bytes to the keyboard controller.
void press_key(PcKey key, Modifiers modifiers);
void release_key(PcKey key);

// The key and Shift state that type an ASCII character on the US layout;
// false when no key types it. Control characters 1 to 26 give Ctrl+letter.
bool key_for_character(char32_t character, PcKey& key, Modifiers& modifiers);

}  // namespace pc
