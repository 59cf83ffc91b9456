// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal sends, turned into events: keys (legacy xterm-style
// sequences and the kitty keyboard protocol), SGR and X10 mouse reports, and
// the answers to the host's queries. Pasted text (between the bracketed
// paste marks) is no typing at all. A pure function of bytes and time: no
// I/O, so a table of byte strings tests it; where reads split the bytes
// changes nothing.
#pragma once

#include "pc/keyboard_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

enum class KeyAction : uint8_t { Press, Repeat, Release };
enum class MouseAction : uint8_t { Press, Release, Motion, WheelUp, WheelDown };

struct InputEvent {
    enum class Kind : uint8_t {
        Key,
        Mouse,
        CursorReport,         // the answer to CSI 6n: column and row
        DeviceAttributes,     // the answer to CSI c: values
        KittyKeyboardFlags,   // the answer to CSI ? u: values[0]
        KittyGraphicsAnswer,  // an answer to the kitty graphics query: ok
        ModeReport,           // the answer to CSI ? n $ p: values[0] the mode, values[1] its state
        SgrStatus,            // the answer to DECRQSS for SGR: ok when it holds 24-bit colour 1, 2, 3
        TermcapValue,         // an answer to XTGETTCAP: name and text, ok when the terminal knows it
    };
    Kind kind = Kind::Key;
    pc::PcKey key = pc::PcKey::None;
    pc::Modifiers modifiers;
    KeyAction action = KeyAction::Press;
    MouseAction mouse = MouseAction::Press;
    int button = -1;  // the PC's bit: 0 left, 1 right, 2 middle; -1 none or unknown
    int column = 0;   // terminal cell, from 1
    int row = 0;
    std::vector<int> values;
    bool ok = false;
    std::string name, text;  // TermcapValue's, from hex
};

// A short text for an event ("press Up shift", "mouse press 0 at 3,4"), for
// tables of expected events and for reading a failing test.
std::string describe(const InputEvent& event);

class InputDecoder {
public:
    // How long a lone ESC, or an unfinished sequence, waits for its next byte.
    static constexpr uint64_t ESCAPE_TIMEOUT_MS = 50;

    // Bytes as read at now_ms; every event they complete is appended.
    void feed(std::string_view bytes, uint64_t now_ms, std::vector<InputEvent>& events);
    // When bytes wait for more: the moment at which expire gives up on them.
    std::optional<uint64_t> deadline() const;
    // Past the deadline a lone ESC is the Esc key; any other unfinished
    // sequence is dropped whole.
    void expire(uint64_t now_ms, std::vector<InputEvent>& events);

    // Whatever was half read is forgotten: the terminal was another
    // program's meanwhile, and the rest of it went there (a paste's end, say).
    void forget_unfinished() {
        pending_.clear();
        skipping_ = Skip::None;
        paste_end_matched_ = 0;
    }
    // The next CSI row ; column R is the answer to CSI 6n, not a modified F3.
    void expect_cursor_report() { expect_cursor_report_ = true; }
    // Whether ESC and a key in one read mean Alt and the key (the default),
    // or the Esc key and then the key: where the terminal in between holds
    // a lone ESC back until the next key comes, they arrive together.
    void set_escape_prefix_is_alt(bool alt) { escape_prefix_is_alt_ = alt; }

private:
    enum class Step { Done, NeedMore };
    // Each parser looks at the start of `bytes` and either takes `used`
    // bytes (an event, or a sequence dropped whole) or needs more of them.
    Step parse_one(std::string_view bytes, size_t& used, std::vector<InputEvent>& events);
    Step parse_escape(std::string_view bytes, size_t& used, std::vector<InputEvent>& events);
    Step parse_csi(std::string_view bytes, size_t& used, std::vector<InputEvent>& events);
    Step parse_ss3(std::string_view bytes, size_t& used, std::vector<InputEvent>& events);
    Step parse_string(std::string_view bytes, size_t& used, std::vector<InputEvent>& events);
    void interpret_csi(std::string_view body, std::vector<InputEvent>& events);
    // What is being passed over without a meaning: the rest of a sequence
    // too long to be one, or a paste. Returns the bytes taken.
    enum class Skip { None, Sequence, String, Paste };
    size_t skip(std::string_view bytes, std::vector<InputEvent>& events);
    size_t skip_paste(std::string_view bytes, std::vector<InputEvent>& events);

    Skip skipping_ = Skip::None;
    bool escape_prefix_is_alt_ = true;
    std::string pending_;
    uint64_t last_byte_ms_ = 0;
    bool expect_cursor_report_ = false;
    size_t paste_end_matched_ = 0;  // bytes of the paste's end mark seen so far
};

}  // namespace terminal
