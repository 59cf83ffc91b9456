// SPDX-License-Identifier: GPL-2.0-or-later
// Which host the shipped launcher runs on. The hosts themselves are named
// only in the shipped entry (brk2lnch_main.cpp), one line each; the choice
// knows them by their word in BRK2LNCH_HOST and whether the machine has what
// they need.
#pragma once

#include <span>
#include <string>

struct HostOffer {
    const char* name;  // as BRK2LNCH_HOST names it
    bool usable;       // the machine has what the host needs (a terminal, a display)
    // Creates the host and installs it in the PC; false, with the reason
    // worded for the player, when it cannot run after all.
    bool (*install)(std::string& error);
};

// BRK2LNCH_HOST (`asked`) names the host; otherwise the first usable offer,
// and the first of all when none is usable.
const HostOffer& choose_host(std::span<const HostOffer> offers, const char* asked);

// POSIX: a controlling terminal can be opened.
bool has_terminal();
// POSIX: the environment names an X or Wayland display.
bool has_display();
// Windows: standard input is a console.
bool has_console();
