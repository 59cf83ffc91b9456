// CPU time a process has used, for the benchmarks' CPU figures.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace bench {

// In nanoseconds: the scheduler's exact figure where the kernel keeps it,
// else user plus system time in clock ticks.
inline long long cpu_time_ns(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long running_ns = -1;
    if (schedstat >> running_ns) return running_ns;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // fields 3 to 13
    long long user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * (1000000000LL / sysconf(_SC_CLK_TCK));
}

}  // namespace bench
