// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal can do, as far as the environment and terminfo tell
// without asking the terminal itself.
#pragma once

namespace terminal {

// How colours are sent. The 16 ANSI colours follow the terminal's theme
// (a "blue" may be anything), so they are the last resort; the 256-colour
// entries from 16 on are fixed RGB values on every terminal.
enum class ColourMode { Ansi16, Palette256, TrueColour };

struct TerminalTraits {
    ColourMode colours = ColourMode::Ansi16;
    bool utf8 = false;              // the locale's codeset
    bool erase_characters = false;  // terminfo ech and bce
    bool repeat_character = false;  // terminfo rep
    bool mouse = false;             // terminfo kmous, or an xterm-compatible TERM
    // A multiplexer sits between us and the terminal: it takes sequences it
    // does not know (the kitty graphics query above all) as titles.
    bool multiplexer = false;
};

// What terminfo says about colours: its colors number (-1: none) and its RGB
// and Tc flags.
struct TerminfoColours {
    int colours = -1;
    bool rgb = false;
    bool tc = false;
};

// COLORTERM first, then terminfo.
ColourMode choose_colour_mode(const char* colorterm, const TerminfoColours& terminfo);

// Whether TERM, TMUX or STY say a multiplexer is in between.
bool behind_multiplexer(const char* term, const char* tmux, const char* sty);

// fd: the terminal, for terminfo's set-up.
TerminalTraits read_terminal_traits(int fd);

}  // namespace terminal
