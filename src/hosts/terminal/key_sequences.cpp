// SPDX-License-Identifier: GPL-2.0-or-later
// The keys' byte sequences and what they mean.
#include "hosts/terminal/key_sequences.h"

namespace terminal {

using pc::Modifiers;
using pc::PcKey;

namespace {

InputEvent key_event(PcKey key, Modifiers modifiers, KeyAction action = KeyAction::Press) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.key = key;
    event.modifiers = modifiers;
    event.action = action;
    return event;
}

KeyAction action_of(int event_type) {
    switch (event_type) {
    case 2: return KeyAction::Repeat;
    case 3: return KeyAction::Release;
    default: return KeyAction::Press;
    }
}

}  // namespace

void add_key(std::vector<InputEvent>& events, PcKey key, Modifiers modifiers, KeyAction action) {
    if (key != PcKey::None) events.push_back(key_event(key, modifiers, action));
}

// The xterm and kitty modifier parameter: 1 + bits.
Modifiers modifiers_of(int parameter) {
    int bits = parameter > 0 ? parameter - 1 : 0;
    Modifiers modifiers;
    modifiers.shift = (bits & 1) != 0;
    modifiers.alt = (bits & 2) != 0;
    modifiers.ctrl = (bits & 4) != 0;
    return modifiers;
}

// A character as the key that types it on the US layout; None when no key does.
PcKey character_key(char32_t character, Modifiers& modifiers) {
    PcKey key = PcKey::None;
    Modifiers typed;
    if (!pc::key_for_character(character, key, typed)) return PcKey::None;
    modifiers.shift = modifiers.shift || typed.shift;
    modifiers.ctrl = modifiers.ctrl || typed.ctrl;
    return key;
}

// C0 controls and DEL as the keys that send them in a terminal.
PcKey control_key(uint8_t byte, Modifiers& modifiers) {
    switch (byte) {
    case 0x0D: return PcKey::Enter;
    case 0x09: return PcKey::Tab;
    case 0x7F:
    case 0x08: return PcKey::Backspace;
    case 0x1B: return PcKey::Esc;
    default: break;
    }
    modifiers.ctrl = true;
    switch (byte) {
    case 0x00: return PcKey::Space;
    case 0x0A: return PcKey::J;
    case 0x1C: return PcKey::Backslash;
    case 0x1D: return PcKey::RightBracket;
    case 0x1E: return PcKey::Digit6;
    case 0x1F: return PcKey::Minus;
    default: break;
    }
    Modifiers ignored;
    return character_key(static_cast<char32_t>('a' + byte - 1), ignored);
}

// CSI n ~ (and the rxvt and Linux console variants).
PcKey tilde_key(int number) {
    switch (number) {
    case 1:
    case 7: return PcKey::Home;
    case 2: return PcKey::Insert;
    case 3: return PcKey::Delete;
    case 4:
    case 8: return PcKey::End;
    case 5: return PcKey::PageUp;
    case 6: return PcKey::PageDown;
    case 11: return PcKey::F1;
    case 12: return PcKey::F2;
    case 13: return PcKey::F3;
    case 14: return PcKey::F4;
    case 15: return PcKey::F5;
    case 17: return PcKey::F6;
    case 18: return PcKey::F7;
    case 19: return PcKey::F8;
    case 20: return PcKey::F9;
    case 21: return PcKey::F10;
    case 23: return PcKey::F11;
    case 24: return PcKey::F12;
    default: return PcKey::None;
    }
}

// CSI 1 ; m X and SS3 X.
PcKey letter_key(char final) {
    switch (final) {
    case 'A': return PcKey::Up;
    case 'B': return PcKey::Down;
    case 'C': return PcKey::Right;
    case 'D': return PcKey::Left;
    case 'F': return PcKey::End;
    case 'H': return PcKey::Home;
    case 'P': return PcKey::F1;
    case 'Q': return PcKey::F2;
    case 'R': return PcKey::F3;
    case 'S': return PcKey::F4;
    case 'M': return PcKey::Enter;  // keypad Enter in application mode
    default: return PcKey::None;
    }
}

Parameters::Parameters(std::string_view text) {
    fields.emplace_back(1, -1);
    for (char c : text) {
        int& value = fields.back().back();
        if (c >= '0' && c <= '9') {
            value = value < 0 ? c - '0' : (value > 100000 ? value : value * 10 + (c - '0'));
        } else if (c == ';') {
            fields.emplace_back(1, -1);
        } else if (c == ':') {
            fields.back().push_back(-1);
        }
    }
}

int Parameters::get(size_t field, size_t sub, int absent) const {
    if (field >= fields.size() || sub >= fields[field].size() || fields[field][sub] < 0) return absent;
    return fields[field][sub];
}

namespace {

// The kitty protocol's key numbers: Unicode for text keys, the private use
// area for the rest.
PcKey kitty_key(int code, Modifiers& modifiers) {
    switch (code) {
    case 27: return PcKey::Esc;
    case 13:
    case 57414: return PcKey::Enter;
    case 9: return PcKey::Tab;
    case 127:
    case 8: return PcKey::Backspace;
    case 57358: return PcKey::CapsLock;
    case 57359: return PcKey::ScrollLock;
    case 57360: return PcKey::NumLock;
    case 57417: return PcKey::Left;
    case 57418: return PcKey::Right;
    case 57419: return PcKey::Up;
    case 57420: return PcKey::Down;
    case 57421: return PcKey::PageUp;
    case 57422: return PcKey::PageDown;
    case 57423: return PcKey::Home;
    case 57424: return PcKey::End;
    case 57425: return PcKey::Insert;
    case 57426: return PcKey::Delete;
    case 57441: return PcKey::LeftShift;
    case 57442: return PcKey::LeftCtrl;
    case 57443: return PcKey::LeftAlt;
    case 57447: return PcKey::RightShift;
    case 57448: return PcKey::RightCtrl;
    case 57449: return PcKey::RightAlt;
    default: break;
    }
    // The keypad's own keys, whose scan codes are the arrows' and PgUp's
    // whatever Num Lock says (the lock only changes the character).
    if (code >= 57399 && code <= 57409) return static_cast<PcKey>(static_cast<int>(PcKey::Keypad0) + (code - 57399));
    switch (code) {
    case 57410: return PcKey::KeypadSlash;
    case 57411: return PcKey::KeypadStar;
    case 57412: return PcKey::KeypadMinus;
    case 57413: return PcKey::KeypadPlus;
    case 57415: return character_key('=', modifiers);
    case 57416: return character_key(',', modifiers);
    default: break;
    }
    if (code >= 32 && code < 127) return character_key(static_cast<char32_t>(code), modifiers);
    return PcKey::None;
}

}  // namespace

// SGR (1006) and X10 mouse buttons: low bits 0 left, 1 middle, 2 right, 3
// none; 32 motion; 64 wheel.
void add_mouse(std::vector<InputEvent>& events, int code, int column, int row, bool release) {
    InputEvent event;
    event.kind = InputEvent::Kind::Mouse;
    event.column = column;
    event.row = row;
    int low = code & 3;
    if (code & 128) return;  // buttons 8 to 11
    if (code & 64) {
        if (low > 1) return;  // horizontal wheel
        event.mouse = low == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
        events.push_back(event);
        return;
    }
    static constexpr int PC_BUTTON[] = {0, 2, 1, -1};
    event.button = PC_BUTTON[low];
    if (release || (low == 3 && !(code & 32))) {
        event.mouse = MouseAction::Release;
    } else {
        event.mouse = (code & 32) ? MouseAction::Motion : MouseAction::Press;
    }
    events.push_back(event);
}

// The keys: CSI n ~, CSI 1 ; m X, and the kitty protocol's CSI ... u.
void add_csi_key(char final, const Parameters& parameters, std::vector<InputEvent>& events) {
    Modifiers modifiers = modifiers_of(parameters.get(1, 0, 1));
    KeyAction action = action_of(parameters.get(1, 1, 1));
    switch (final) {
    case '~': add_key(events, tilde_key(parameters.get(0, 0, 0)), modifiers, action); return;
    case 'Z':
        modifiers.shift = true;
        add_key(events, PcKey::Tab, modifiers, action);
        return;
    case 'u': {
        // The key's position: the base layout key when the terminal gives one.
        int code = parameters.get(0, 2, parameters.get(0, 0, 0));
        int state = parameters.get(1, 0, 1) - 1;
        PcKey key = kitty_key(code, modifiers);
        bool caps_lock = state > 0 && (state & 64) != 0;
        modifiers.num_lock = state > 0 && (state & 128) != 0;
        if (caps_lock && code >= 'a' && code <= 'z') modifiers.shift = !modifiers.shift;
        add_key(events, key, modifiers, action);
        return;
    }
    case 'M':  // not a key; X10 mouse is taken earlier
        return;
    default: add_key(events, letter_key(final), modifiers, action); return;
    }
}

}  // namespace terminal
