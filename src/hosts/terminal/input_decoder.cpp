// The terminal's input bytes as keys, mouse reports and answers. Like a
// table-driven parser: each piece answers "done" (an event, or bytes dropped
// whole) or "need more"; a lone ESC becomes the Esc key only after a timeout.
#include "hosts/terminal/input_decoder.h"

#include <cctype>
#include <cstdio>

namespace terminal {

using pc::Modifiers;
using pc::PcKey;

namespace {

constexpr char ESC = 0x1B;
// Longest sequence or string worth waiting for; anything longer is garbage,
// dropped whole however the reads split it.
constexpr size_t MAX_SEQUENCE = 256;
constexpr size_t MAX_STRING = 4096;
constexpr std::string_view PASTE_END = "\x1b[201~";

InputEvent key_event(PcKey key, Modifiers modifiers, KeyAction action = KeyAction::Press) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.key = key;
    event.modifiers = modifiers;
    event.action = action;
    return event;
}

void add_key(std::vector<InputEvent>& events, PcKey key, Modifiers modifiers, KeyAction action = KeyAction::Press) {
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

KeyAction action_of(int event_type) {
    switch (event_type) {
    case 2: return KeyAction::Repeat;
    case 3: return KeyAction::Release;
    default: return KeyAction::Press;
    }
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

// The kitty protocol's key numbers: Unicode for text keys, the private use
// area for the rest. Keypad keys land on the main keys that do the same.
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

// The numeric fields of a CSI sequence: fields split by ';', sub-fields by
// ':'; an empty one is absent.
struct Parameters {
    std::vector<std::vector<int>> fields;

    explicit Parameters(std::string_view text) {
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
    int get(size_t field, size_t sub = 0, int absent = -1) const {
        if (field >= fields.size() || sub >= fields[field].size() || fields[field][sub] < 0) return absent;
        return fields[field][sub];
    }
};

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

}  // namespace

void InputDecoder::feed(std::string_view bytes, uint64_t now_ms, std::vector<InputEvent>& events) {
    if (bytes.empty()) return;
    pending_.append(bytes);
    last_byte_ms_ = now_ms;
    size_t start = 0;
    while (start < pending_.size()) {
        std::string_view rest = std::string_view(pending_).substr(start);
        if (skipping_ != Skip::None) {
            start += skip(rest, events);
            if (skipping_ != Skip::None) break;  // all taken, or a tail that may end it
            continue;
        }
        size_t used = 0;
        if (parse_one(rest, used, events) == Step::NeedMore) break;
        start += used;
    }
    pending_.erase(0, start);
}

size_t InputDecoder::skip(std::string_view bytes, std::vector<InputEvent>& events) {
    switch (skipping_) {
    case Skip::Paste: return skip_paste(bytes, events);
    case Skip::Sequence:
        for (size_t i = 0; i < bytes.size(); ++i) {
            uint8_t byte = static_cast<uint8_t>(bytes[i]);
            if (byte >= 0x20 && byte <= 0x3F) continue;
            skipping_ = Skip::None;
            return byte >= 0x40 && byte <= 0x7E ? i + 1 : i;  // as parse_csi ends one
        }
        return bytes.size();
    case Skip::String:
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == 0x07) {
                skipping_ = Skip::None;
                return i + 1;
            }
            if (bytes[i] != ESC) continue;
            if (i + 1 >= bytes.size()) return i;
            skipping_ = Skip::None;
            return bytes[i + 1] == '\\' ? i + 2 : i;  // as parse_string ends one
        }
        return bytes.size();
    case Skip::None: break;
    }
    return 0;
}

namespace {

// The device attributes answer, ESC [ ? digits and ';' c, at the start of
// `bytes`: its length, 0 when it is not one, npos when more bytes must tell.
size_t attributes_answer_length(std::string_view bytes) {
    constexpr std::string_view START = "\x1b[?";
    if (bytes.size() < START.size()) return START.starts_with(bytes) ? std::string_view::npos : 0;
    if (!bytes.starts_with(START)) return 0;
    for (size_t i = START.size(); i < bytes.size() && i < MAX_SEQUENCE; ++i) {
        if (bytes[i] == 'c') return i + 1;
        if ((bytes[i] < '0' || bytes[i] > '9') && bytes[i] != ';') return 0;
    }
    return bytes.size() < MAX_SEQUENCE ? std::string_view::npos : 0;
}

}  // namespace

// A paste ends at its end mark, however the reads split it. The terminal
// answers the frames' queries while it pastes: an answer that comes in the
// middle of the paste, even of its end mark, is the terminal's, not text.
size_t InputDecoder::skip_paste(std::string_view bytes, std::vector<InputEvent>& events) {
    size_t i = 0;
    while (i < bytes.size()) {
        if (paste_end_matched_ == 0) {
            size_t escape = bytes.find(ESC, i);
            if (escape == std::string_view::npos) return bytes.size();
            i = escape;
        }
        if (bytes[i] == ESC) {
            size_t answer = attributes_answer_length(bytes.substr(i));
            if (answer == std::string_view::npos) return i;  // the rest tells
            if (answer > 0) {
                size_t used = 0;
                parse_one(bytes.substr(i, answer), used, events);
                i += answer;
                continue;
            }
        }
        if (bytes[i] == PASTE_END[paste_end_matched_]) {
            ++i;
            if (++paste_end_matched_ < PASTE_END.size()) continue;
            paste_end_matched_ = 0;
            skipping_ = Skip::None;
            return i;
        }
        // Not the end after all; the byte may begin it afresh.
        if (paste_end_matched_ == 0) ++i;
        paste_end_matched_ = 0;
    }
    return i;
}

// A paste has no end but its mark: it is never timed out.
std::optional<uint64_t> InputDecoder::deadline() const {
    if (skipping_ == Skip::Paste || (pending_.empty() && skipping_ == Skip::None)) return std::nullopt;
    return last_byte_ms_ + ESCAPE_TIMEOUT_MS;
}

void InputDecoder::expire(uint64_t now_ms, std::vector<InputEvent>& events) {
    if (!deadline() || now_ms < *deadline()) return;
    if (pending_ == "\x1b" && skipping_ == Skip::None) add_key(events, PcKey::Esc, {});
    pending_.clear();
    skipping_ = Skip::None;
}

InputDecoder::Step InputDecoder::parse_one(std::string_view bytes, size_t& used, std::vector<InputEvent>& events) {
    uint8_t byte = static_cast<uint8_t>(bytes[0]);
    if (byte == ESC) return parse_escape(bytes, used, events);
    used = 1;
    Modifiers modifiers;
    if (byte < 0x20 || byte == 0x7F) {
        PcKey key = control_key(byte, modifiers);
        add_key(events, key, modifiers);
        return Step::Done;
    }
    if (byte < 0x80) {
        add_key(events, character_key(byte, modifiers), modifiers);
        return Step::Done;
    }
    // UTF-8: the whole character, or the lead byte dropped when it is broken.
    size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0) return Step::Done;
    char32_t character = byte & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return Step::NeedMore;
        uint8_t next = static_cast<uint8_t>(bytes[i]);
        if ((next & 0xC0) != 0x80) return Step::Done;
        character = (character << 6) | (next & 0x3F);
    }
    used = length;
    add_key(events, character_key(character, modifiers), modifiers);
    return Step::Done;
}

// SS3: keypad and F1 to F4; some terminals put modifiers in.
InputDecoder::Step InputDecoder::parse_ss3(std::string_view bytes, size_t& used, std::vector<InputEvent>& events) {
    size_t i = 2;
    while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
    if (i >= bytes.size()) return Step::NeedMore;
    used = i;
    if (bytes[i] < 0x40 || bytes[i] > 0x7E) return Step::Done;  // malformed: dropped
    used = i + 1;
    Parameters parameters(bytes.substr(2, i - 2));
    add_key(events, letter_key(bytes[i]), modifiers_of(parameters.get(parameters.fields.size() - 1, 0, 1)));
    return Step::Done;
}

// The colour a DECRQSS answer reports, as the probe set it: 24-bit
// 1, 2, 3 however the terminal writes it (48;2;1;2;3, 48:2:1:2:3 or
// 48:2::1:2:3). A terminal that took it as a nearer palette colour
// reports that instead.
namespace {

InputEvent sgr_status(std::string_view content) {
    InputEvent status;
    status.kind = InputEvent::Kind::SgrStatus;
    for (const char* form : {"48;2;1;2;3m", "48:2:1:2:3m", "48:2::1:2:3m", "48;2;1;2;3;", "48:2::1:2:3;"})
        status.ok = status.ok || content.find(form) != std::string_view::npos;
    return status;
}

std::string from_hex(std::string_view hex) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
            return "";
        text += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    }
    return text;
}

// XTGETTCAP's answers: 1 + r name = value (hex, ';' between several), or
// 0 + r name for one the terminal does not know.
void add_termcap_values(std::string_view content, std::vector<InputEvent>& events) {
    bool known = content[0] == '1';
    content.remove_prefix(3);
    while (!content.empty()) {
        std::string_view item = content.substr(0, content.find(';'));
        content.remove_prefix(std::min(content.size(), item.size() + 1));
        InputEvent value;
        value.kind = InputEvent::Kind::TermcapValue;
        size_t equals = item.find('=');
        value.name = from_hex(item.substr(0, equals));
        if (equals != std::string_view::npos) value.text = from_hex(item.substr(equals + 1));
        value.ok = known;
        events.push_back(value);
    }
}

}  // namespace

// DCS, OSC and APC strings, up to ST (or BEL); only the kitty graphics
// answer means anything here.
InputDecoder::Step InputDecoder::parse_string(std::string_view bytes, size_t& used, std::vector<InputEvent>& events) {
    for (size_t i = 2; i < bytes.size(); ++i) {
        if (bytes[i] != 0x07 && bytes[i] != ESC) continue;
        if (bytes[i] == ESC && i + 1 >= bytes.size()) return Step::NeedMore;
        bool terminated = bytes[i] == 0x07 || bytes[i + 1] == '\\';
        used = terminated ? i + (bytes[i] == 0x07 ? 1 : 2) : i;
        std::string_view content = bytes.substr(2, i - 2);
        if (i > MAX_STRING) return Step::Done;  // too long to mean anything
        if (terminated && bytes[1] == '_' && !content.empty() && content[0] == 'G') {
            InputEvent answer;
            answer.kind = InputEvent::Kind::KittyGraphicsAnswer;
            answer.ok = content.find(";OK") != std::string_view::npos;
            events.push_back(answer);
        }
        if (terminated && bytes[1] == 'P' && content.starts_with("1$r")) events.push_back(sgr_status(content));
        if (terminated && bytes[1] == 'P' && (content.starts_with("1+r") || content.starts_with("0+r")))
            add_termcap_values(content, events);
        return Step::Done;
    }
    if (bytes.size() <= MAX_STRING) return Step::NeedMore;
    used = bytes.size();
    skipping_ = Skip::String;
    return Step::Done;
}

InputDecoder::Step InputDecoder::parse_escape(std::string_view bytes, size_t& used, std::vector<InputEvent>& events) {
    if (bytes.size() < 2) return Step::NeedMore;
    uint8_t next = static_cast<uint8_t>(bytes[1]);
    switch (next) {
    case '[': return parse_csi(bytes, used, events);
    case 'O': return parse_ss3(bytes, used, events);
    case 'P':
    case ']':
    case '_': return parse_string(bytes, used, events);
    default: break;
    }
    // The first ESC of two is the key; the second starts afresh.
    used = 1;
    if (next == ESC || next >= 0x80 || !escape_prefix_is_alt_) {
        add_key(events, PcKey::Esc, {});
        return Step::Done;
    }
    // Meta sends ESC before the key.
    used = 2;
    Modifiers alt;
    alt.alt = true;
    PcKey key = (next < 0x20 || next == 0x7F) ? control_key(next, alt) : character_key(next, alt);
    add_key(events, key, alt);
    return Step::Done;
}

InputDecoder::Step InputDecoder::parse_csi(std::string_view bytes, size_t& used, std::vector<InputEvent>& events) {
    if (bytes.size() < 3) return Step::NeedMore;
    if (bytes[2] == '[') {  // Linux console F1 to F5: CSI [ A to E
        if (bytes.size() < 4) return Step::NeedMore;
        used = 4;
        if (bytes[3] >= 'A' && bytes[3] <= 'E') add_key(events, tilde_key(11 + (bytes[3] - 'A')), {});
        return Step::Done;
    }
    if (bytes[2] == 'M') {  // X10 mouse: three raw bytes follow
        if (bytes.size() < 6) return Step::NeedMore;
        used = 6;
        auto raw = [&](size_t i) { return static_cast<uint8_t>(bytes[i]) - 32; };
        add_mouse(events, raw(3), raw(4), raw(5), false);
        return Step::Done;
    }
    for (size_t i = 2; i < bytes.size(); ++i) {
        uint8_t byte = static_cast<uint8_t>(bytes[i]);
        if (byte >= 0x20 && byte <= 0x3F) continue;
        used = i;
        if (byte < 0x40 || byte > 0x7E) return Step::Done;  // broken off: dropped, the byte parsed afresh
        used = i + 1;
        if (used <= MAX_SEQUENCE) interpret_csi(bytes.substr(2, i - 1), events);
        return Step::Done;
    }
    // Already too long, whatever its end: the rest is skipped as it comes.
    if (bytes.size() >= MAX_SEQUENCE) {
        used = bytes.size();
        skipping_ = Skip::Sequence;
        return Step::Done;
    }
    return Step::NeedMore;
}

// body: everything after CSI, the final byte included.
void InputDecoder::interpret_csi(std::string_view body, std::vector<InputEvent>& events) {
    char final = body.back();
    char prefix = (body[0] >= '<' && body[0] <= '?') ? body[0] : 0;
    Parameters parameters(body.substr(prefix ? 1 : 0, body.size() - (prefix ? 2 : 1)));
    if (prefix == '<' && (final == 'M' || final == 'm')) {
        add_mouse(events, parameters.get(0, 0, 0), parameters.get(1, 0, 1), parameters.get(2, 0, 1), final == 'm');
        return;
    }
    if (prefix == '?' && (final == 'c' || final == 'u')) {
        InputEvent answer;
        answer.kind = final == 'c' ? InputEvent::Kind::DeviceAttributes : InputEvent::Kind::KittyKeyboardFlags;
        for (const auto& field : parameters.fields) answer.values.push_back(field[0] < 0 ? 0 : field[0]);
        events.push_back(answer);
        return;
    }
    if (prefix == '?' && final == 'y' && body.size() >= 2 && body[body.size() - 2] == '$') {
        InputEvent answer;
        answer.kind = InputEvent::Kind::ModeReport;
        answer.values = {parameters.get(0, 0, 0), parameters.get(1, 0, 0)};
        events.push_back(answer);
        return;
    }
    // Exactly the start mark: CSI 200 with anything more is no paste.
    if (body == "200~") {
        skipping_ = Skip::Paste;
        paste_end_matched_ = 0;
        return;
    }
    bool cursor_report =
        final == 'R' && parameters.fields.size() == 2 && (prefix == '?' || (prefix == 0 && expect_cursor_report_));
    if (cursor_report) {
        InputEvent answer;
        answer.kind = InputEvent::Kind::CursorReport;
        answer.row = parameters.get(0, 0, 1);
        answer.column = parameters.get(1, 0, 1);
        expect_cursor_report_ = false;
        events.push_back(answer);
        return;
    }
    if (prefix == 0) add_csi_key(final, parameters, events);
}

namespace {

const char* const KEY_NAMES[] = {
    "None",      "Esc",       "F1",         "F2",         "F3",       "F4",      "F5",       "F6",       "F7",
    "F8",        "F9",        "F10",        "F11",        "F12",      "`",       "1",        "2",        "3",
    "4",         "5",         "6",          "7",          "8",        "9",       "0",        "-",        "=",
    "Backspace", "Tab",       "Q",          "W",          "E",        "R",       "T",        "Y",        "U",
    "I",         "O",         "P",          "[",          "]",        "\\",      "CapsLock", "A",        "S",
    "D",         "F",         "G",          "H",          "J",        "K",       "L",        ";",        "'",
    "Enter",     "LeftShift", "Z",          "X",          "C",        "V",       "B",        "N",        "M",
    ",",         ".",         "/",          "RightShift", "LeftCtrl", "LeftAlt", "Space",    "RightAlt", "RightCtrl",
    "Insert",    "Delete",    "Home",       "End",        "PgUp",     "PgDn",    "Up",       "Down",     "Left",
    "Right",     "NumLock",   "ScrollLock", "KP0",        "KP1",      "KP2",     "KP3",      "KP4",      "KP5",
    "KP6",       "KP7",       "KP8",        "KP9",        "KP.",      "KP+",     "KP-",      "KP*",      "KP/",
    "KPEnter",
};
static_assert(sizeof KEY_NAMES / sizeof KEY_NAMES[0] == static_cast<int>(PcKey::Count), "one name per key");

}  // namespace

std::string describe(const InputEvent& event) {
    char text[96];
    switch (event.kind) {
    case InputEvent::Kind::Key: {
        static const char* const ACTIONS[] = {"press", "repeat", "release"};
        std::string out =
            std::string(ACTIONS[static_cast<int>(event.action)]) + " " + KEY_NAMES[static_cast<int>(event.key)];
        if (event.modifiers.shift) out += " shift";
        if (event.modifiers.ctrl) out += " ctrl";
        if (event.modifiers.alt) out += " alt";
        return out;
    }
    case InputEvent::Kind::Mouse: {
        static const char* const ACTIONS[] = {"press", "release", "motion", "wheel up", "wheel down"};
        std::snprintf(text, sizeof text, "mouse %s %d at %d,%d", ACTIONS[static_cast<int>(event.mouse)], event.button,
                      event.column, event.row);
        return text;
    }
    case InputEvent::Kind::CursorReport:
        std::snprintf(text, sizeof text, "cursor at %d,%d", event.column, event.row);
        return text;
    case InputEvent::Kind::DeviceAttributes:
    case InputEvent::Kind::KittyKeyboardFlags: {
        std::string out = event.kind == InputEvent::Kind::DeviceAttributes ? "device attributes" : "kitty flags";
        for (size_t i = 0; i < event.values.size(); ++i) {
            out += i == 0 ? ' ' : ';';
            out += std::to_string(event.values[i]);
        }
        return out;
    }
    case InputEvent::Kind::KittyGraphicsAnswer: return event.ok ? "kitty graphics ok" : "kitty graphics error";
    case InputEvent::Kind::ModeReport:
        std::snprintf(text, sizeof text, "mode %d is %d", event.values.at(0), event.values.at(1));
        return text;
    case InputEvent::Kind::SgrStatus: return event.ok ? "sgr status true colour" : "sgr status other";
    case InputEvent::Kind::TermcapValue: return "termcap " + event.name + (event.ok ? "=" + event.text : " unknown");
    }
    return "?";
}

}  // namespace terminal
