// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's input bytes as keys, mouse reports and answers. Like a
// table-driven parser: each piece answers "done" (an event, or bytes dropped
// whole) or "need more"; a lone ESC becomes the Esc key only after a timeout.
#include "hosts/terminal/input_decoder.h"

#include "hosts/terminal/key_sequences.h"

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
