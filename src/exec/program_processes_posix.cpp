// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's descendants in its process group, from /proc: what a
// program in the launcher's job started, to be ended with it.
#include "exec/program_signals_posix.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace exec::system {

namespace {

struct ProcessEntry {
    pid_t parent = 0;
    pid_t group = 0;
};

// "pid (name) state ppid pgrp ...": the name may hold blanks and brackets,
// so the fields are counted from the last ')'.
bool read_entry(const std::string& pid, ProcessEntry& entry) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || stat.size() < name_end + 4) return false;
    char* next = nullptr;
    entry.parent = static_cast<pid_t>(std::strtol(stat.c_str() + name_end + 4, &next, 10));
    entry.group = static_cast<pid_t>(std::strtol(next, nullptr, 10));
    return true;
}

std::map<pid_t, ProcessEntry> processes_of_group(pid_t group) {
    std::map<pid_t, ProcessEntry> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* item = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(item->d_name, &end, 10);
        ProcessEntry entry;
        if (pid > 0 && *end == '\0' && read_entry(item->d_name, entry) && entry.group == group)
            found[static_cast<pid_t>(pid)] = entry;
    }
    closedir(proc);
    return found;
}

// Whether `pid`'s parents, within the group, lead to `ancestor`.
bool descends_from(pid_t pid, pid_t ancestor, const std::map<pid_t, ProcessEntry>& group) {
    // Bounded: pids taken again while /proc was read could make a loop.
    auto at = group.find(pid);
    for (size_t steps = 0; at != group.end() && steps < group.size(); ++steps, at = group.find(at->second.parent))
        if (at->second.parent == ancestor) return true;
    return false;
}

}  // namespace

std::vector<pid_t> program_descendants() {
    pid_t self = getpid();
    std::map<pid_t, ProcessEntry> group = processes_of_group(getpgrp());
    std::vector<pid_t> processes;
    for (const auto& [pid, entry] : group)
        if (descends_from(pid, self, group)) processes.push_back(pid);
    return processes;
}

}  // namespace exec::system
