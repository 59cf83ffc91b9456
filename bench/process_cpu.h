// SPDX-License-Identifier: GPL-2.0-or-later
// CPU time a process has used, for the benchmarks' CPU figures.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace bench {

// In nanoseconds, over all its threads (a library's worker threads count
// too): the scheduler's exact figures where the kernel keeps them, else
// user plus system time in clock ticks.
inline long long cpu_time_ns(pid_t pid) {
    std::string process = "/proc/" + std::to_string(pid);
    long long running_ns = 0;
    bool exact = true;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long task_ns = -1;
        if (!(schedstat >> task_ns)) exact = false;
        running_ns += task_ns;
    }
    if (!error && exact) return running_ns;
    std::ifstream stat(process + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // fields 3 to 13
    long long user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * (1000000000LL / sysconf(_SC_CLK_TCK));
}

}  // namespace bench
