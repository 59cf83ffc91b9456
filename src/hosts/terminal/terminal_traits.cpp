// SPDX-License-Identifier: GPL-2.0-or-later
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

std::string string_of(const char* name) {
    char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1) ? value : "";
}

// acsc is pairs: a VT100 letter, then what this terminal wants for it.
LineGraphics line_graphics_of_terminfo() {
    LineGraphics graphics;
    std::string pairs = string_of("acsc");
    graphics.start = string_of("smacs");
    graphics.end = string_of("rmacs");
    graphics.enable = string_of("enacs");
    if (graphics.start.empty() || graphics.end.empty() || pairs.empty()) return {};
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        auto letter = static_cast<unsigned char>(pairs[i]), sent = static_cast<unsigned char>(pairs[i + 1]);
        if (letter < 128 && sent > 0x20 && sent < 0x7F) graphics.sent_for[letter] = static_cast<char>(sent);
    }
    return graphics;
}

}  // namespace

ColourMode choose_colour_mode(const char* colorterm, const TerminfoColours& terminfo) {
    bool said =
        colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
    // A direct-colour entry (xterm-direct and the like) has colors 2^24.
    if (said || terminfo.rgb || terminfo.tc || terminfo.colours >= 0x1000000) return ColourMode::TrueColour;
    if (terminfo.colours >= 256) return ColourMode::Palette256;
    return ColourMode::Ansi16;
}

bool behind_multiplexer(const char* term, const char* tmux, const char* sty) {
    auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    return set(tmux) || set(sty) || starts_with(term, "tmux") || starts_with(term, "screen");
}

Capabilities read_capabilities(int fd) {
    Capabilities caps;
    const char* term = std::getenv("TERM");
    const char* tmux = std::getenv("TMUX");
    const char* sty = std::getenv("STY");
    caps.utf8 = locale_is_utf8();
    caps.multiplexer = behind_multiplexer(term, tmux, sty);
    // tmux and GNU screen pass mouse reports on whatever TERM says inside them.
    caps.mouse = starts_with(term, "xterm") || caps.multiplexer;
    caps.gnu_screen = (sty != nullptr && *sty != '\0') || (starts_with(term, "screen") && tmux == nullptr);
    caps.linux_console = starts_with(term, "linux");

    TerminfoColours terminfo;
    int error = 0;
    if (term != nullptr && *term != '\0' && setupterm(term, fd, &error) == OK) {
        terminfo.colours = tigetnum("colors");
        terminfo.rgb = tigetflag("RGB") > 0;
        terminfo.tc = tigetflag("Tc") > 0;
        caps.erase_characters = tigetflag("bce") > 0 && has_string("ech");
        caps.repeat_character = has_string("rep");
        caps.mouse = caps.mouse || has_string("kmous");
        caps.line_graphics = line_graphics_of_terminfo();
        del_curterm(cur_term);
    }
    caps.colours = choose_colour_mode(std::getenv("COLORTERM"), terminfo);
    return caps;
}

}  // namespace terminal
