// SPDX-License-Identifier: GPL-2.0-or-later
// Which host the shipped entry chooses: BRK2LNCH_HOST first, then the first
// host the machine has what it needs for.
#include "core/host_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool install_nothing(std::string& /*error*/) { return true; }

TEST(HostChoice, TerminalFirstThenTheWindowUnlessAsked) {
    struct Case {
        const char* asked;
        bool terminal, display;
        const char* chosen;
    };
    const Case cases[] = {
        {nullptr, true, true, "terminal"}, {nullptr, false, true, "window"},      {nullptr, false, false, "terminal"},
        {"window", true, true, "window"},  {"terminal", false, true, "terminal"}, {"other", false, true, "window"},
    };
    for (const Case& c : cases) {
        const HostOffer offers[] = {{"terminal", c.terminal, install_nothing}, {"window", c.display, install_nothing}};
        EXPECT_STREQ(choose_host(offers, c.asked).name, c.chosen)
            << (c.asked ? c.asked : "-") << c.terminal << c.display;
    }
}

}  // namespace
