// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a built program as a child process and brings back what it did.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ChildRun {
    int exit_code = -1;  // 128 + signal when killed; -1 when it did not start
    bool timed_out = false;
    std::string out;  // standard output
    std::string err;  // standard error
};

struct ChildOptions {
    std::string directory;  // empty: the test's own
    // Variables to set, or to remove (no value), in the child's environment.
    std::map<std::string, std::optional<std::string>> environment;
    int timeout_seconds = 60;
};

// argv[0] is the program's path. Standard input is /dev/null.
ChildRun run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});
