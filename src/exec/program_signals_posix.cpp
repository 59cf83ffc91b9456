// SPDX-License-Identifier: GPL-2.0-or-later
// Signals around a program on a POSIX system. SIGTERM and SIGHUP are held
// for the whole EXEC, so that the program is ended and the run's files are
// removed before they take their course; while the launcher waits, it takes
// them (and SIGCHLD, and what the terminal sends a program that is not in
// its job) with sigtimedwait, which leaves no moment for one to be lost.
#include "exec/program_signals_posix.h"

#include <pthread.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace exec::system {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP};
// How long a program may take to end once asked, before it is killed.
constexpr auto ENDING_GRACE = std::chrono::seconds(3);
// The wait also looks for the program's end this often, so that a SIGCHLD
// that never comes cannot keep it waiting.
constexpr auto WAIT_SLICE = std::chrono::milliseconds(100);

sigset_t held_signals;
sigset_t mask_before_holding;
// An ending signal the wait took; raised again when the hold ends.
int taken_ending_signal = 0;

bool ignored(int signal_number) {
    struct sigaction action;
    return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void block(const sigset_t& set, sigset_t* before) { pthread_sigmask(SIG_BLOCK, &set, before); }

timespec timespec_of(Clock::duration left) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    if (ns < 0) ns = 0;
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

// A signal ignored from the start (nohup) stays ignored, and is not held.
EndingSignalsHeld::EndingSignalsHeld() {
    sigemptyset(&held_signals);
    for (int s : ENDING_SIGNALS)
        if (!ignored(s)) sigaddset(&held_signals, s);
    taken_ending_signal = 0;
    block(held_signals, &mask_before_holding);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    // Pending while blocked; delivered, to the host's handler or the
    // default action, as the mask is put back.
    if (taken_ending_signal != 0) raise(taken_ending_signal);
    taken_ending_signal = 0;
    // Outside a hold, a wait leaves them to take their course at once.
    sigemptyset(&held_signals);
    pthread_sigmask(SIG_SETMASK, &mask_before_holding, nullptr);
}

bool ending_requested() {
    sigset_t pending;
    sigpending(&pending);
    for (int s : ENDING_SIGNALS)
        if (sigismember(&held_signals, s) && sigismember(&pending, s)) return true;
    return taken_ending_signal != 0;
}

ProgramSignals::ProgramSignals(ProgramSession session) : session_(session) {
    sigaction(SIGCHLD, nullptr, &child_action_before_);
    if (child_action_before_.sa_handler == SIG_IGN) {
        struct sigaction by_default {};
        by_default.sa_handler = SIG_DFL;
        sigemptyset(&by_default.sa_mask);
        sigaction(SIGCHLD, &by_default, nullptr);
    }
    sigemptyset(&taken_);
    sigaddset(&taken_, SIGCHLD);
    for (int s : ENDING_SIGNALS)
        if (sigismember(&held_signals, s)) sigaddset(&taken_, s);
    if (session == ProgramSession::own) {
        // Ctrl-C and Ctrl-\ are ignored by the launcher while it waits, and
        // taken here all the same: blocked signals are never discarded.
        sigaddset(&taken_, SIGINT);
        sigaddset(&taken_, SIGQUIT);
        if (!ignored(SIGTSTP)) sigaddset(&taken_, SIGTSTP);
    }
    block(taken_, &mask_before_);
}

// What the terminal sent for the program after it ended is dropped, as it
// would have been ignored; a stop is left to stop the launcher.
ProgramSignals::~ProgramSignals() {
    sigset_t dropped;
    sigemptyset(&dropped);
    sigaddset(&dropped, SIGINT);
    sigaddset(&dropped, SIGQUIT);
    sigaddset(&dropped, SIGCHLD);
    timespec now{0, 0};
    if (session_ == ProgramSession::own)
        while (sigtimedwait(&dropped, nullptr, &now) > 0) {}
    sigaction(SIGCHLD, &child_action_before_, nullptr);
    pthread_sigmask(SIG_SETMASK, &mask_before_, nullptr);
}

int ProgramSignals::wait_for(pid_t child) {
    for (;;) {
        int status = 0;
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) return status;
        if (kill_due_ && Clock::now() >= kill_at_) {
            signal_program(child, SIGKILL);
            kill_due_ = false;  // nothing more to wait for but its end
        }
        Clock::duration slice = WAIT_SLICE;
        if (kill_due_) slice = std::min<Clock::duration>(slice, kill_at_ - Clock::now());
        timespec left = timespec_of(slice);
        int signal_number = sigtimedwait(&taken_, nullptr, &left);
        if (signal_number > 0) pass_on(child, signal_number);
    }
}

// An ending signal ends the program first, then the launcher; Ctrl-C and
// Ctrl-\ reach a program of its own session as the terminal would have
// sent them to it. Only the first ending is passed on: a later one says
// nothing new.
void ProgramSignals::pass_on(pid_t child, int signal_number) {
    if (signal_number == SIGCHLD) return;
    if (signal_number == SIGTSTP) return stop_with(child);
    if (signal_number == SIGTERM || signal_number == SIGHUP) {
        if (ending_passed_on_) return;
        if (taken_ending_signal == 0) taken_ending_signal = signal_number;
        ending_passed_on_ = kill_due_ = true;
        kill_at_ = Clock::now() + ENDING_GRACE;
    }
    signal_program(child, signal_number);
}

// What the program started goes with it. A program of its own session is
// its process group. One in the launcher's job shares the launcher's
// process group, and so does all else in that job (the other commands of a
// pipeline, or the script or desktop that started the launcher, when it is
// not a job of its own): only the launcher's descendants in it get the
// signal, the launcher itself never.
void ProgramSignals::signal_program(pid_t child, int signal_number) {
    if (session_ == ProgramSession::own) {
        kill(-child, signal_number);
        return;
    }
    // Read before any is signalled: a parent that ends first leaves its
    // children to another.
    std::vector<pid_t> processes = program_descendants();
    kill(child, signal_number);
    for (pid_t process : processes)
        if (process != child) kill(process, signal_number);
}

// Ctrl-Z (or kill -TSTP) for the job: the program stops, then the launcher
// as the signal stops it (its handler, if any, giving the terminal back);
// continued (fg), the program goes on too.
void ProgramSignals::stop_with(pid_t child) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    kill(-child, SIGSTOP);
    raise(SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    kill(-child, SIGCONT);
}

}  // namespace exec::system
