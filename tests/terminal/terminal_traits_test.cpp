// SPDX-License-Identifier: GPL-2.0-or-later
// What the environment and terminfo tell the terminal host: its colour mode,
// whether a multiplexer is in between, GNU screen and the Linux console.
#include "hosts/terminal/terminal_traits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using terminal::ColourMode;

TEST(TerminalTraits, ColourModeFromColortermAndTerminfo) {
    struct Case {
        const char* colorterm;
        terminal::TerminfoColours terminfo;
        ColourMode expected;
    };
    const Case cases[] = {
        {nullptr, {-1, false, false}, ColourMode::Ansi16},       // no terminfo entry
        {nullptr, {8, false, false}, ColourMode::Ansi16},        // xterm, linux, screen
        {nullptr, {16, false, false}, ColourMode::Ansi16},       // xterm-16color
        {nullptr, {88, false, false}, ColourMode::Ansi16},       // rxvt-unicode's 88 are not xterm's
        {nullptr, {256, false, false}, ColourMode::Palette256},  // xterm-256color, tmux-256color
        {"", {256, false, false}, ColourMode::Palette256},
        {"yes", {256, false, false}, ColourMode::Palette256},  // not a promise of RGB
        {"truecolor", {8, false, false}, ColourMode::TrueColour},
        {"24bit", {-1, false, false}, ColourMode::TrueColour},
        {nullptr, {256, true, false}, ColourMode::TrueColour},         // terminfo RGB
        {nullptr, {256, false, true}, ColourMode::TrueColour},         // tmux's Tc
        {nullptr, {0x1000000, false, false}, ColourMode::TrueColour},  // a direct-colour entry
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminal::choose_colour_mode(c.colorterm, c.terminfo), c.expected)
            << (c.colorterm ? c.colorterm : "(unset)") << ", colors " << c.terminfo.colours << ", RGB "
            << c.terminfo.rgb << ", Tc " << c.terminfo.tc;
    }
}

// The installed terminfo entries, read as the host reads them.
TEST(TerminalTraits, ColourModeOfInstalledTerminals) {
    struct Case {
        const char* term;
        const char* colorterm;
        ColourMode expected;
    };
    const Case cases[] = {
        {"xterm", nullptr, ColourMode::Ansi16},
        {"xterm-256color", nullptr, ColourMode::Palette256},
        {"screen-256color", nullptr, ColourMode::Palette256},
        {"xterm-256color", "truecolor", ColourMode::TrueColour},
        {"dumb", nullptr, ColourMode::Ansi16},
    };
    std::string saved_term = std::getenv("TERM") ? std::getenv("TERM") : "";
    std::string saved_colorterm = std::getenv("COLORTERM") ? std::getenv("COLORTERM") : "";
    for (const Case& c : cases) {
        setenv("TERM", c.term, 1);
        if (c.colorterm)
            setenv("COLORTERM", c.colorterm, 1);
        else
            unsetenv("COLORTERM");
        EXPECT_EQ(terminal::read_capabilities(-1).colours, c.expected) << c.term;
    }
    setenv("TERM", saved_term.c_str(), 1);
    setenv("COLORTERM", saved_colorterm.c_str(), 1);
}

TEST(TerminalTraits, MultiplexerFromTermTmuxOrSty) {
    struct Case {
        const char* term;
        const char* tmux;
        const char* sty;
        bool expected;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, nullptr, false},
        {"xterm-256color", "", "", false},
        {"tmux-256color", nullptr, nullptr, true},
        {"screen", nullptr, nullptr, true},  // GNU screen, or tmux by its old default
        {"screen.xterm-256color", nullptr, nullptr, true},
        {"xterm-256color", "/tmp/tmux-0/default,123,0", nullptr, true},  // TERM overridden inside tmux
        {"xterm-256color", nullptr, "123.pts-0.host", true},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terminal::behind_multiplexer(c.term, c.tmux, c.sty), c.expected) << (c.term ? c.term : "(unset)");
}

// GNU screen holds a lone ESC back; the Linux console would print a DCS
// string. Both are told from TERM, TMUX and STY, read in one place.
TEST(TerminalTraits, GnuScreenAndLinuxConsoleFromTheEnvironment) {
    struct Case {
        const char* term;
        const char* tmux;
        const char* sty;
        bool gnu_screen, linux_console;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, nullptr, false, false},
        {"screen.xterm-256color", nullptr, nullptr, true, false},
        {"screen-256color", "/tmp/tmux-0/default,1,0", nullptr, false, false},  // tmux by its old default
        {"xterm-256color", nullptr, "123.pts-0.host", true, false},
        {"xterm-256color", nullptr, "", false, false},
        {"linux", nullptr, nullptr, false, true},
    };
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    const char* names[] = {"TERM", "TMUX", "STY"};
    std::optional<std::string> before[] = {saved("TERM"), saved("TMUX"), saved("STY")};
    for (const Case& c : cases) {
        const char* values[] = {c.term, c.tmux, c.sty};
        for (int i = 0; i < 3; ++i) put(names[i], values[i] ? std::optional<std::string>(values[i]) : std::nullopt);
        terminal::Capabilities caps = terminal::read_capabilities(-1);
        EXPECT_EQ(caps.gnu_screen, c.gnu_screen) << c.term << " " << (c.tmux ? "TMUX" : "") << (c.sty ? "STY" : "");
        EXPECT_EQ(caps.linux_console, c.linux_console) << c.term;
    }
    for (int i = 0; i < 3; ++i) put(names[i], before[i]);
}

}  // namespace
