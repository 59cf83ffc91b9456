// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal modes the launcher turns on while it has the terminal, and
// the bytes that turn them off again: when a program gets the terminal, at
// the end, and from a signal's handler. Pure: bytes only.
#pragma once

#include <string>

namespace terminal {

// Kitty images outlive a cleared screen.
inline constexpr const char* DELETE_KITTY_IMAGES = "\x1b_Ga=d\x1b\\";

// Whatever a program may leave on: the alternate screen, mouse reporting of
// every kind, bracketed paste, application cursor keys and keypad, colours
// and attributes, a hidden cursor. Leaving the alternate screen restores a
// saved cursor, so the cursor is saved first: where no alternate screen is
// on, the cursor stays where the program left it.
inline constexpr const char* PROGRAM_MODES_OFF =
    "\x1b"
    "7\x1b[?1049l\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l"
    "\x1b[?2004l\x1b[?1l\x1b>\x1b[0m\x1b[?25h";

// Which of the launcher's modes are on; bracketed paste always is.
struct Modes {
    bool kitty_keyboard = false;  // the kitty keyboard flags pushed
    bool mouse = false;           // mouse reporting, SGR coordinates
};

std::string modes_on(const Modes& modes);
// Colours and the cursor back as well.
std::string modes_off(const Modes& modes);
// For a signal: cancel any sequence cut short (CAN), put the modes back and
// leave the cursor on a fresh line under `bottom_row`.
std::string restore_bytes(const Modes& modes, bool kitty_images, int bottom_row);

}  // namespace terminal
