// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the POSIX EXEC: the signals that reach the launcher while it waits
// for a program, taken in turn by the wait rather than by handlers.
#pragma once

#include "exec/system.h"

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <vector>

namespace exec::system {

// From before the start to after the wait: SIGCHLD and the held ending
// signals, and for a program in a session of its own, the terminal's
// Ctrl-C, Ctrl-\ and Ctrl-Z, blocked so that the wait takes each in turn.
// SIGCHLD has its default action meanwhile: ignored, as whatever started
// the launcher may leave it, the system would reap the program unseen.
class ProgramSignals {
public:
    explicit ProgramSignals(ProgramSession session);
    ~ProgramSignals();
    ProgramSignals(const ProgramSignals&) = delete;
    ProgramSignals& operator=(const ProgramSignals&) = delete;

    // Waits for `child` to end and returns its wait status, passing on
    // what it takes meanwhile.
    int wait_for(pid_t child);

private:
    void pass_on(pid_t child, int signal_number);
    void signal_program(pid_t child, int signal_number);
    void stop_with(pid_t child);

    ProgramSession session_;
    sigset_t taken_;
    sigset_t mask_before_;
    struct sigaction child_action_before_;
    bool ending_passed_on_ = false;
    bool kill_due_ = false;  // the program is killed at kill_at_
    std::chrono::steady_clock::time_point kill_at_;
};

// The launcher's descendants in its own process group, read from /proc;
// none where it cannot be read.
std::vector<pid_t> program_descendants();

}  // namespace exec::system
