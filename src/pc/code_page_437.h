// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The Unicode character that shows the glyph of a code page 437 byte; the
// bytes below 0x20 and 0x7F have glyphs too (0x1B shows as ←), never controls.
char32_t cp437_glyph(uint8_t character);
std::string cp437_to_utf8(uint8_t character);
std::string utf8_of(char32_t codepoint);

}  // namespace pc
