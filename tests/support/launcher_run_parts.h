// SPDX-License-Identifier: GPL-2.0-or-later
// Inside run_launcher: what the parent and the child share on every
// system; launcher_run_posix.cpp and launcher_run_windows.cpp make the child.
#pragma once

#include "support/launcher_run.h"

#include <string>
#include <vector>

// In the child: the launcher on a headless host, in this process, with the
// record of what it did written to `record_path` at its exit. Never returns.
[[noreturn]] void run_launcher_here(const std::vector<std::string>& arguments, const headless::Script& script,
                                    headless::Options options, const std::string& record_path);

// In the parent, after the child ended.
LauncherRun read_record(const std::string& path);
std::string read_output(const std::string& path);
