// SPDX-License-Identifier: GPL-2.0-or-later
// Program start on a POSIX system: posix_spawn, the launcher's own Ctrl-C
// and Ctrl-\ set aside while it waits.
#include "exec/exec.h"
#include "exec/program_signals_posix.h"
#include "exec/system.h"
#include "pc/host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace exec {

namespace {

int wait_for_child(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// Up to the end of `fd`'s output, unless it passes `limit` bytes or takes
// longer than `time_limit_ms`.
system::Captured read_bounded(int fd, size_t limit, int time_limit_ms) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(time_limit_ms);
    system::Captured captured;
    char block[512];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now()).count();
        pollfd in{fd, POLLIN, 0};
        // In slices, for the ending signals held meanwhile.
        int ready = left > 0 ? poll(&in, 1, static_cast<int>(std::min<long long>(left, 100))) : 0;
        if (system::ending_requested()) return {std::move(captured.output), system::CaptureEnd::ending};
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && left > 100) continue;
        if (ready == 0) return {std::move(captured.output), system::CaptureEnd::too_slow};
        ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return captured;
        captured.output.append(block, static_cast<size_t>(n));
        if (captured.output.size() > limit) return {std::move(captured.output), system::CaptureEnd::too_long};
    }
}

std::vector<char*> argv_of(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// As system(3) does: Ctrl-C and Ctrl-\ typed during the program reach the
// whole foreground process group, launcher included; they are the
// program's, so the launcher ignores them while it waits (passing them on
// to a program of its own session), and the program gets them with their
// default actions.
class ProgramKeepsInterrupts {
public:
    explicit ProgramKeepsInterrupts(system::ProgramSession session) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_interrupt_);
        sigaction(SIGQUIT, &ignore, &saved_quit_);
        posix_spawnattr_init(&attributes_);
        // A signal ignored when the launcher started (nohup, a background
        // job) stays ignored in the program too.
        sigset_t defaults, unblocked;
        sigemptyset(&defaults);
        if (saved_interrupt_.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
        if (saved_quit_.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
        sigemptyset(&unblocked);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setsigmask(&attributes_, &unblocked);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (session == system::ProgramSession::own) flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&attributes_, flags);
    }
    ~ProgramKeepsInterrupts() {
        posix_spawnattr_destroy(&attributes_);
        sigaction(SIGINT, &saved_interrupt_, nullptr);
        sigaction(SIGQUIT, &saved_quit_, nullptr);
    }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    struct sigaction saved_interrupt_, saved_quit_;
    posix_spawnattr_t attributes_;
};

}  // namespace

bool can_start(const std::string& file) {
    struct stat info;
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
}

namespace system {

std::string absolute_file(const std::string& name) {
    if (!name.empty() && name.front() == '/') return name;
    char* directory = getcwd(nullptr, 0);
    if (directory == nullptr) return {};
    std::string full = directory;
    std::free(directory);
    if (full.back() != '/') full += '/';
    full.append(name);
    return full;
}

// posix_spawn, not a shell: the arguments reach the program as they are, and
// a file the system cannot execute (ENOEXEC, a script without "#!") is a
// failed start rather than something a shell would try to interpret.
ProgramEnd start_and_wait(const std::string& file, const std::vector<std::string>& arguments, ProgramSession session) {
    if (ending_requested()) return {};
    std::vector<char*> argv = argv_of(arguments);
    std::fflush(nullptr);  // what the launcher wrote must come out before the child's output
    ProgramKeepsInterrupts interrupts(session);
    ProgramSignals signals(session);
    pc::host().before_program(file, arguments);
    pid_t child = 0;
    int error = posix_spawn(&child, file.c_str(), nullptr, interrupts.attributes(), argv.data(), environ);
    int status = error == 0 ? signals.wait_for(child) : 0;
    pc::host().after_program();
    return {error == 0, error == 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

Captured captured_output(const std::vector<std::string>& command, size_t limit, int time_limit_ms) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Not the signals the launcher holds meanwhile.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    posix_spawnattr_setsigmask(&attributes, &unblocked);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv = argv_of(command);
    pid_t child = 0;
    int error = posix_spawn(&child, command[0].c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    Captured captured;
    if (error == 0) captured = read_bounded(pipe_ends[0], limit, time_limit_ms);
    close(pipe_ends[0]);
    if (error != 0) return captured;
    // Its output is all that was wanted: what is left of it, and whatever
    // it started that still holds the pipe, goes.
    kill(-child, SIGKILL);
    wait_for_child(child);
    return captured;
}

}  // namespace system

}  // namespace exec
