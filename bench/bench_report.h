// SPDX-License-Identifier: GPL-2.0-or-later
// How the pseudo-terminal benchmarks print a figure beside its goal and
// count the goals missed.
#pragma once

#include "e2e/pty_screen.h"

#include <cstdio>
#include <string>

namespace bench {

// False once a goal is missed or a measurement failed: the exit status.
inline bool all_goals_met = true;

// figure_width: the column the goals line up at.
inline void report(const std::string& figure, const std::string& goal, bool met, int figure_width = 66) {
    std::printf("  %-*s goal: %-28s %s\n", figure_width, figure.c_str(), goal.c_str(), met ? "met" : "MISSED");
    all_goals_met = all_goals_met && met;
}

inline void fail(const std::string& what, const e2e::PtyScreen& screen) {
    std::printf("  measurement failed: %s\n%s", what.c_str(), screen.describe().c_str());
    all_goals_met = false;
}

inline std::string format(const char* pattern, double value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace bench
