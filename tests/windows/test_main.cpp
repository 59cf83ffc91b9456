// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows tests' main: GoogleTest's, unless run_launcher started this
// program again to be the launcher's child (Windows has no fork).
#include "support/launcher_run.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], LAUNCHER_RUN_FLAG) == 0) run_requested_launcher(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
