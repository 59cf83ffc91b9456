// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's answer to the probe's colour question (DECRQSS for SGR
// after setting the 24-bit colour 1, 2, 3): true colour only when the
// terminal kept that very colour.
#include "hosts/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using terminal::InputDecoder;
using terminal::InputEvent;

// One fresh decoder takes the pieces in order, so a sequence cut between two of them has to be
// carried over inside it. The expire call comes after the last piece and appends to the same list,
// so anything it yields is compared too.
std::vector<std::string> decoded(const std::vector<std::string>& pieces) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    for (const std::string& piece : pieces) decoder.feed(piece, 1000, events);
    decoder.expire(2000, events);
    std::vector<std::string> texts;
    for (const InputEvent& event : events) texts.push_back(terminal::describe(event));
    return texts;
}

TEST(SgrStatus, TrueColourOnlyWhenTheTerminalKeptTheColour) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> expected;
    };
    // The refused request must give no event at all, not "other". The colour 1:2:30 starts with
    // the same characters as 1:2:3, so a match on the leading text alone would fail here. The last
    // case checks that the key after the terminator is still decoded.
    const Case cases[] = {
        {"xterm's colons", {"\x1bP1$r0;48:2::1:2:3m\x1b\\"}, {"sgr status true colour"}},
        {"semicolons", {"\x1bP1$r48;2;1;2;3m\x1b\\"}, {"sgr status true colour"}},
        {"colons without the colour space", {"\x1bP1$r0;48:2:1:2:3m\x1b\\"}, {"sgr status true colour"}},
        {"cut in two", {"\x1bP1$r0;48:2::1", ":2:3m\x1b\\"}, {"sgr status true colour"}},
        {"taken as a palette colour", {"\x1bP1$r0;48;5;16m\x1b\\"}, {"sgr status other"}},
        {"another 24-bit colour", {"\x1bP1$r0;48:2::1:2:30m\x1b\\"}, {"sgr status other"}},
        {"a request the terminal refused", {"\x1bP0$r\x1b\\"}, {}},
        {"then a key", {"\x1bP1$r0m\x1b\\", "a"}, {"sgr status other", "press A"}},
    };
    // Whole lists are compared, so an extra event fails as well.
    for (const Case& c : cases) EXPECT_EQ(decoded(c.pieces), c.expected) << c.name;
}

}  // namespace
