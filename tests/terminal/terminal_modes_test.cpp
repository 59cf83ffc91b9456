// SPDX-License-Identifier: GPL-2.0-or-later
// Every mode the launcher turns on is turned off again, on each way out.
#include "hosts/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

namespace {

using terminal::Modes;

// The DEC private modes that `bytes` set (h) or reset (l).
std::set<int> private_modes(const std::string& bytes, char action) {
    std::set<int> modes;
    // One number must stand between the question mark and the action: "\x1b[?1006h" yields 1006
    // for 'h', while a joined list such as "\x1b[?1000;1006h" yields nothing.
    std::regex mode(std::string("\x1b\\[\\?(\\d+)") + action);
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), mode); it != std::sregex_iterator(); ++it)
        modes.insert(std::stoi((*it)[1]));
    return modes;
}

bool has(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

TEST(TerminalModes, WhatGoesOnComesOffWhenLeavingAndFromASignal) {
    for (bool kitty : {false, true}) {
        for (bool mouse : {false, true}) {
            SCOPED_TRACE(std::string("kitty ") + (kitty ? "on" : "off") + ", mouse " + (mouse ? "on" : "off"));
            Modes modes{kitty, mouse};
            std::string on = terminal::modes_on(modes);
            // The modes to check come from the bytes themselves, so a mode added to modes_on in
            // its own sequence is covered without a change here.
            std::set<int> set = private_modes(on, 'h');
            EXPECT_EQ(set.count(2004), 1u) << "bracketed paste is always on";
            EXPECT_EQ(set.count(1006), mouse ? 1u : 0u);
            // The last entry is a constant that knows nothing of `modes`, so it has to cover all
            // four combinations.
            const std::string ways_out[] = {terminal::modes_off(modes), terminal::restore_bytes(modes, false, 25),
                                            terminal::PROGRAM_MODES_OFF};
            for (const std::string& off : ways_out) {
                std::set<int> reset = private_modes(off, 'l');
                // The check runs one way: resetting a mode that was never set passes.
                for (int m : set) EXPECT_EQ(reset.count(m), 1u) << "mode " << m << " left on";
            }
            // The kitty flags are a stack: one pop for one push, and none without.
            EXPECT_EQ(has(on, "\x1b[>15u"), kitty);
            EXPECT_EQ(has(terminal::modes_off(modes), "\x1b[<u"), kitty);
            EXPECT_EQ(has(terminal::restore_bytes(modes, false, 25), "\x1b[<u"), kitty);
        }
    }
}

TEST(TerminalModes, ASignalLeavesTheCursorShownOnAFreshLineUnderTheScreen) {
    std::string bytes = terminal::restore_bytes(Modes{}, true, 30);
    // Searching from position 0 makes rfind a test of the first byte; CAN (0x18) aborts an
    // unfinished sequence.
    EXPECT_EQ(bytes.rfind("\x18", 0), 0u) << "a sequence cut short is cancelled first";
    EXPECT_TRUE(has(bytes, terminal::DELETE_KITTY_IMAGES));
    EXPECT_FALSE(has(terminal::restore_bytes(Modes{}, false, 30), terminal::DELETE_KITTY_IMAGES));
    // Show the cursor, go to column 1 of row 30, the row passed above, then start a new line.
    const std::string end = "\x1b[?25h\x1b[30;1H\r\n";
    // The min keeps the start from wrapping below zero: with 10 bytes against the 15 of `end`,
    // substr would throw instead of the comparison failing.
    EXPECT_EQ(bytes.substr(bytes.size() - std::min(bytes.size(), end.size())), end);
}

}  // namespace
