// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's terminal modes, on and off.
#include "hosts/terminal/terminal_modes.h"

namespace terminal {

namespace {

// Kitty keyboard flags: disambiguate, event types, alternate keys, all keys.
constexpr const char* PUSH_KITTY_FLAGS = "\x1b[>15u";
constexpr const char* POP_KITTY_FLAGS = "\x1b[<u";
// Button presses, drags and all motion (the pointer follows), SGR coordinates.
constexpr const char* MOUSE_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* MOUSE_OFF = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Pasted text comes marked, so that it is not taken for typing.
constexpr const char* PASTE_ON = "\x1b[?2004h";
constexpr const char* PASTE_OFF = "\x1b[?2004l";

}  // namespace

std::string modes_on(const Modes& modes) {
    std::string bytes;
    if (modes.kitty_keyboard) bytes += PUSH_KITTY_FLAGS;
    if (modes.mouse) bytes += MOUSE_ON;
    return bytes + PASTE_ON;
}

std::string modes_off(const Modes& modes) {
    std::string bytes = "\x1b[0m\x1b[?25h";
    bytes += PASTE_OFF;
    if (modes.mouse) bytes += MOUSE_OFF;
    if (modes.kitty_keyboard) bytes += POP_KITTY_FLAGS;
    return bytes;
}

std::string restore_bytes(const Modes& modes, bool kitty_images, int bottom_row) {
    std::string bytes = "\x18\x1b[0m";
    if (kitty_images) bytes += DELETE_KITTY_IMAGES;
    bytes += PASTE_OFF;
    if (modes.mouse) bytes += MOUSE_OFF;
    if (modes.kitty_keyboard) bytes += POP_KITTY_FLAGS;
    return bytes + "\x1b[?25h\x1b[" + std::to_string(bottom_row) + ";1H\r\n";
}

}  // namespace terminal
