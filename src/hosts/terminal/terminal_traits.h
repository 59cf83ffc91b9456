// What the terminal can do, as far as the environment and terminfo tell
// without asking the terminal itself.
#pragma once

namespace terminal {

struct TerminalTraits {
    bool true_colour = false;       // COLORTERM truecolor or 24bit, or terminfo RGB
    bool utf8 = false;              // the locale's codeset
    bool erase_characters = false;  // terminfo ech and bce
    bool repeat_character = false;  // terminfo rep
    bool mouse = false;             // terminfo kmous, or an xterm-compatible TERM
};

// fd: the terminal, for terminfo's set-up.
TerminalTraits read_terminal_traits(int fd);

}  // namespace terminal
