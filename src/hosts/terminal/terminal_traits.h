// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal can do, as far as the environment and terminfo tell
// without asking the terminal itself.
#pragma once

#include "hosts/terminal/capabilities.h"

namespace terminal {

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

// Every environment read of the terminal host is here. fd: the terminal,
// for terminfo's set-up. The answers to the start-up queries stay unset.
Capabilities read_capabilities(int fd);

}  // namespace terminal
