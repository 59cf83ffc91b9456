// SPDX-License-Identifier: GPL-2.0-or-later
// What a Linux program writes, as the text screen can show it: UTF-8 turned
// into code page 437 glyphs, SGR colour sequences into attributes, every
// other escape sequence dropped whole.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace window {

struct ScreenByte {
    uint8_t byte;       // for the console device: a code page 437 glyph or CR, LF, BS, TAB, BEL
    uint8_t attribute;  // the colours the sequences before it chose
};

// A character that code page 437 has no glyph for, and a byte that is no
// UTF-8, show as "?". A glyph whose byte the console device would take as a
// control (◘ is BS) shows as "?" too. SGR: 0 (or none) resets to light grey on
// black, 1 brightens the foreground and 22 ends it, 30-37 and 90-97 choose
// the foreground, 39 the default, 40-47 and 100-107 the background (of 8), 49
// the default; other numbers change nothing.
std::vector<ScreenByte> screen_text_of(std::string_view output);

}  // namespace window
