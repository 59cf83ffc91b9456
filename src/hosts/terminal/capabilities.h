// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal can do: read once from the environment and terminfo
// (terminal_traits.cpp), completed by the terminal's answers at start-up
// (the probe), and handed by const reference to the renderer, the graphics
// presenter and the host.
#pragma once

#include <array>
#include <string>

namespace terminal {

// The terminal's alternate character set, for line drawing where UTF-8
// cannot be shown (terminfo smacs, rmacs, enacs and acsc). start is empty
// where the terminal has none.
struct LineGraphics {
    std::string start, end, enable;
    // For each VT100 line-drawing letter (l for the top left corner, q for
    // a line, ...), what the terminal wants sent for it; 0: it has none.
    std::array<char, 128> sent_for{};
};

// How colours are sent. The 16 ANSI colours follow the terminal's theme
// (a "blue" may be anything), so they are the last resort; the 256-colour
// entries from 16 on are fixed RGB values on every terminal.
enum class ColourMode { Ansi16, Palette256, TrueColour };

struct Capabilities {
    // From the environment and terminfo.
    ColourMode colours = ColourMode::Ansi16;  // raised to TrueColour if the terminal keeps a 24-bit pen
    // The locale's codeset, and (once the probe has asked) the terminal
    // shows UTF-8; else line graphics where it has them and ASCII look-alikes.
    bool utf8 = true;
    bool erase_characters = false;  // ECH fills with the background (terminfo ech and bce)
    bool repeat_character = false;  // REP repeats the last character (terminfo rep)
    bool mouse = false;             // terminfo kmous, or an xterm-compatible TERM
    // A multiplexer sits between us and the terminal: it takes sequences it
    // does not know (the kitty graphics query above all) as titles.
    bool multiplexer = false;
    // GNU screen with a mouse mode on holds a lone ESC back until the next
    // key comes, and then sends both at once: there ESC and a key are two keys.
    bool gnu_screen = false;
    bool linux_console = false;  // prints a DCS string rather than answering it

    // From the terminal's answers at start-up.
    bool sixel = false;           // device attributes list 4
    bool kitty_images = false;    // answered the kitty graphics query
    bool kitty_keyboard = false;  // answered the kitty keyboard query: releases are reported

    // The size of one cell in pixels, when the terminal tells it (0: not
    // known; a cell is then taken as twice as tall as wide). Read again on
    // every resize.
    int cell_width_px = 0;
    int cell_height_px = 0;

    // From terminfo: for line drawing where UTF-8 is not shown.
    LineGraphics line_graphics{};
};

}  // namespace terminal
