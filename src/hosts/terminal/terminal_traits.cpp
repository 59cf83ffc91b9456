// Terminal traits from TERM, COLORTERM, the locale and terminfo. term.h
// defines a macro for every capability name, so it stays in this file.
#include "hosts/terminal/terminal_traits.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace terminal {

namespace {

bool starts_with(const char* text, const char* prefix) {
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool has_string(const char* name) {
    char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// Only LC_CTYPE is looked at, and put back after, so that nothing else of the
// program (number formats above all) changes.
bool locale_is_utf8() {
    std::string previous = std::setlocale(LC_CTYPE, nullptr);
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return utf8;
}

}  // namespace

TerminalTraits read_terminal_traits(int fd) {
    TerminalTraits traits;
    const char* term = std::getenv("TERM");
    const char* colorterm = std::getenv("COLORTERM");
    traits.true_colour =
        colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
    traits.utf8 = locale_is_utf8();
    traits.mouse = starts_with(term, "xterm") || starts_with(term, "tmux") || starts_with(term, "screen");

    int error = 0;
    if (term != nullptr && *term != '\0' && setupterm(term, fd, &error) == OK) {
        traits.true_colour = traits.true_colour || tigetflag("RGB") > 0;
        traits.erase_characters = tigetflag("bce") > 0 && has_string("ech");
        traits.repeat_character = has_string("rep");
        traits.mouse = traits.mouse || has_string("kmous");
        del_curterm(cur_term);
    }
    return traits;
}

}  // namespace terminal
