// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the whole launcher in a child process on the headless host, and
// brings back what a player would have seen and what the process did.
#pragma once

#include "hosts/headless/headless_host.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct LauncherRun {
    int exit_code = -1;  // headless::EXIT_SCRIPT_SPENT when it was still waiting
    std::map<std::string, headless::ScreenDump> dumps;
    headless::ScreenDump final_screen;  // after every exit handler has run
    std::string standard_output;        // when standard output was redirected
    bool keyboard_vector_restored = false;
    std::vector<headless::ProgramStart> program_starts;
};

// Runs the launcher with these arguments (program name not included) in
// `directory`. With options.stdout_is_screen false, standard output goes to a
// file and comes back in standard_output. `in_child` runs first in the
// launcher's own process (a test's set-up of that process alone).
// The launcher's main with these arguments after its program name, as a
// started launcher would be run; ends the process with its exit code.
[[noreturn]] void exit_through_launcher_main(const std::vector<std::string>& arguments);

LauncherRun run_launcher(const std::vector<std::string>& arguments, const headless::Script& script,
                         const std::string& directory, headless::Options options = {},
                         const std::function<void()>& in_child = {});

#ifdef _WIN32
// Windows has no fork: run_launcher starts the test program again with this
// flag and a request file, and the test program's main then calls
// run_requested_launcher instead of running tests.
constexpr const char* LAUNCHER_RUN_FLAG = "--brk2lnch-launcher-run";
[[noreturn]] void run_requested_launcher(const std::string& request);
#endif
