// SPDX-License-Identifier: GPL-2.0-or-later
// The notice a terminal too small for the screen gets.
#include "hosts/terminal/too_small.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// The lines of the notice, each placed by a cursor move to its row.
std::vector<std::string> notice_lines(const std::string& bytes) {
    EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "starts on a cleared terminal";
    std::vector<std::string> lines;
    std::regex move("\x1b\\[(\\d+);1H([^\x1b]*)");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), move); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(std::stoi((*it)[1]), static_cast<int>(lines.size()) + 1);
        lines.push_back((*it)[2]);
    }
    return lines;
}

// Wrapped at spaces to the width there is, a word wider than that cut, and
// no more rows than the terminal has.
TEST(TooSmallNotice, WrapsAtSpacesToTheWidthAndStopsAtTheLastRow) {
    struct Case {
        int columns, rows;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {79,
         24,
         {"Please make this terminal at least 80 columns by 25 rows. Paused until then;",
          "keys typed now are ignored."}},
        {40,
         24,
         {"Please make this terminal at least 80", "columns by 25 rows. Paused until then;",
          "keys typed now are ignored."}},
        {40, 2, {"Please make this terminal at least 80", "columns by 25 rows. Paused until then;"}},
        {5, 6, {"Pleas", "e", "make", "this", "termi", "nal"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notice_lines(terminal::too_small_notice(c.columns, c.rows)), c.lines) << c.columns << "x" << c.rows;
}

}  // namespace
