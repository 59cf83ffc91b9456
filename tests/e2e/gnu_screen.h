// SPDX-License-Identifier: GPL-2.0-or-later
// GNU screen for the end-to-end tests: where it is, and how a session of
// the tests' own is ended (its server outlives its client, so by name).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace e2e {

constexpr const char* GNU_SCREEN = "/usr/bin/screen";

inline void quit_screen_session(const std::string& sockets, const std::string& name) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SCREENDIR", sockets.c_str(), 1);
        execl(GNU_SCREEN, GNU_SCREEN, "-S", name.c_str(), "-X", "quit", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
}

}  // namespace e2e
