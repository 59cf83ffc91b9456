// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up queries and their answers.
#include "hosts/terminal/probe.h"

#include <algorithm>
#include <cstdlib>

namespace terminal {

namespace {

// Whether the terminal knows mouse reporting (DECRQM): answered before the
// device attributes, as the other queries are.
constexpr const char* MOUSE_QUERY = "\x1b[?1000$p";
constexpr const char* KITTY_GRAPHICS_QUERY = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr const char* KITTY_KEYBOARD_QUERY = "\x1b[?u";
constexpr const char* DEVICE_ATTRIBUTES_QUERY = "\x1b[c";
// Whether the terminal shows UTF-8, whatever the locale says: one é (c3 a9)
// at the line's start, and where the cursor went. A terminal without UTF-8
// shows two cells (a9 is no control to it, unlike the continuation bytes of
// the line-drawing characters), a UTF-8 one one. The line is cleared after.
constexpr const char* UTF8_QUERY = "\r\xc3\xa9\x1b[6n\r\x1b[K";

// Whether the terminal keeps 24-bit colour: set one, ask for the pen
// (DECRQSS), set it back. Multiplexers hand DCS strings to the terminal
// outside, which may do more than they pass on, and the Linux console would
// print a DCS string; a terminal that says so already is not asked.
std::string true_colour_query(const Capabilities& caps) {
    if (caps.multiplexer || caps.linux_console || caps.colours == ColourMode::TrueColour) return "";
    return "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
}

// And what the terminal itself says of its colours (XTGETTCAP, "colors" and
// "RGB" in hex): terminfo may speak for a lesser terminal of the same name.
std::string colours_query(const Capabilities& caps) {
    if (caps.multiplexer || caps.linux_console || caps.colours == ColourMode::TrueColour) return "";
    return "\x1bP+q636f6c6f7273;524742\x1b\\";
}

ColourMode answered_colours(const InputEvent& value) {
    if (!value.ok) return ColourMode::Ansi16;
    if (value.name == "RGB") return ColourMode::TrueColour;
    if (value.name != "colors") return ColourMode::Ansi16;
    long colours = std::strtol(value.text.c_str(), nullptr, 10);
    return colours >= 0x1000000 ? ColourMode::TrueColour : colours >= 256 ? ColourMode::Palette256 : ColourMode::Ansi16;
}

}  // namespace

// Kitty keyboard flags, then the device attributes that every terminal
// answers: an answer to the first before the second means the protocol is
// there. The mouse and graphics queries go first so that their answers, if
// any, come before it too; tmux and GNU screen take any APC string as a
// title or a status line, so behind them the graphics query is not sent.
std::string Probe::queries(const Capabilities& caps) const {
    std::string queries = caps.utf8 ? UTF8_QUERY : "";
    queries += MOUSE_QUERY;
    if (!caps.multiplexer) queries += KITTY_GRAPHICS_QUERY;
    return queries + true_colour_query(caps) + colours_query(caps) + KITTY_KEYBOARD_QUERY + DEVICE_ATTRIBUTES_QUERY;
}

void Probe::sent(uint64_t now_ms) {
    probing_ = true;
    sent_ms_ = now_ms;
}

void Probe::take(const InputEvent& event, uint64_t now_ms) {
    if (!probing_) return;
    switch (event.kind) {
    case InputEvent::Kind::DeviceAttributes:
        answered_attributes_ = true;
        round_trip_ms_ = now_ms - sent_ms_;
        sixel_ = std::find(event.values.begin(), event.values.end(), 4) != event.values.end();
        break;
    case InputEvent::Kind::KittyKeyboardFlags: kitty_keyboard_ = true; break;
    case InputEvent::Kind::KittyGraphicsAnswer: kitty_images_ = event.ok; break;
    case InputEvent::Kind::ModeReport:
        // 0: mode unknown; 4: permanently off. Anything else can be set.
        if (event.values[0] == 1000) mouse_answer_ = event.values[1] != 0 && event.values[1] != 4;
        break;
    case InputEvent::Kind::SgrStatus:
        if (event.ok) keeps_true_colour_ = true;
        break;
    case InputEvent::Kind::TermcapValue:
        answered_colours_ = std::max(answered_colours_, answered_colours(event));
        break;
    case InputEvent::Kind::CursorReport:
        if (event.column == 2 || event.column == 3) shows_utf8_ = event.column == 2;
        break;
    case InputEvent::Kind::Key:
    case InputEvent::Kind::Mouse: break;
    }
}

void Probe::complete(Capabilities& caps) const {
    caps.sixel = sixel_;
    caps.kitty_images = kitty_images_;
    caps.kitty_keyboard = kitty_keyboard_;
    if (keeps_true_colour_) caps.colours = ColourMode::TrueColour;
    caps.colours = std::max(caps.colours, answered_colours_);
    if (shows_utf8_ && !*shows_utf8_) caps.utf8 = false;
}

}  // namespace terminal
