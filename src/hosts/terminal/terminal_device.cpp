// SPDX-License-Identifier: GPL-2.0-or-later
// /dev/tty, raw mode and the signal handlers that put the terminal back.
#include "hosts/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <vector>

namespace terminal::device {

namespace {

int tty = -1;
bool gone = false;  // hung up: writes are dropped
termios saved_settings;
termios raw_settings;
bool settings_saved = false;
volatile sig_atomic_t raw_mode = 0;
volatile sig_atomic_t continued = 0;         // the terminal was taken again after a stop
volatile sig_atomic_t modes_given_back = 0;  // and before it, its modes were put back

// Written by signal handlers: a fixed buffer, never reallocated.
char restore_bytes[512];
volatile sig_atomic_t restore_length = 0;

int wake_pipe[2] = {-1, -1};

// Every signal whose default action ends the process (the real-time ones
// too, in ending_signal_set): whatever ends it, the terminal goes back first.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGSEGV,   SIGBUS,   SIGFPE,  SIGILL,
                                  SIGABRT, SIGTRAP, SIGSYS,  SIGPIPE, SIGUSR1,   SIGUSR2,  SIGALRM, SIGXCPU,
                                  SIGXFSZ, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT, SIGVTALRM};

std::vector<int> ending_signals() {
    std::vector<int> signals(std::begin(ENDING_SIGNALS), std::end(ENDING_SIGNALS));
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

std::string output_queue;
size_t output_sent = 0;  // of output_queue

// Async-signal-safe: write, poll and tcsetattr only. The terminal is
// written without blocking, so a full one is waited for, briefly.
void restore_from_signal() {
    if (tty < 0) return;
    const char* bytes = restore_bytes;
    ssize_t left = restore_length;
    for (int waits = 0; left > 0 && waits < 20;) {
        ssize_t written = write(tty, bytes, static_cast<size_t>(left));
        if (written > 0) {
            bytes += written;
            left -= written;
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{tty, POLLOUT, 0};
            poll(&out, 1, 50);
            ++waits;
        } else {
            break;
        }
    }
    if (raw_mode && settings_saved) tcsetattr(tty, TCSANOW, &saved_settings);
}

struct sigaction previous_actions[NSIG];

bool is_fault(int signal_number) {
    return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGILL ||
           signal_number == SIGTRAP;
}

// The terminal first, then the signal takes the course it would have taken
// without us: a fault raised by the processor happens again when the
// instruction is retried and reaches the previous handler (a sanitizer's,
// say) with its details; anything else is raised again.
void on_ending_signal(int signal_number, siginfo_t* info, void*) {
    restore_from_signal();
    sigaction(signal_number, &previous_actions[signal_number], nullptr);
    bool from_processor = info != nullptr && info->si_code > 0 && is_fault(signal_number);
    if (!from_processor) raise(signal_number);  // delivered once this handler returns
}

void wake_up() {
    char byte = 'w';
    if (wake_pipe[1] >= 0 && write(wake_pipe[1], &byte, 1) < 0) {
        // full: a wake-up is already waiting
    }
}

// Async-signal-safe: raw mode again, and the host told to put its modes
// back and repaint, which it does outside the handler.
void take_terminal_again() {
    if (!raw_mode || tty < 0) return;
    tcsetattr(tty, TCSANOW, &raw_settings);
    continued = 1;
    wake_up();
}

void on_resize(int) {
    int saved_errno = errno;
    wake_up();
    errno = saved_errno;
}

struct sigaction stop_action;

// A stop from outside (kill -TSTP, a shell's job control): the terminal
// goes back as the shell expects it, then the process stops as the signal's
// default would. While a program runs the terminal is the program's, and
// the launcher just stops with it.
void on_stop(int) {
    int saved_errno = errno;
    if (raw_mode) {
        restore_from_signal();
        modes_given_back = 1;
    }
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued; or never stopped, as in an orphaned process group.
    sigaction(SIGTSTP, &stop_action, nullptr);
    take_terminal_again();
    errno = saved_errno;
}

// Also after a SIGSTOP, which no handler sees: the shell may have set the
// terminal as it likes meanwhile.
void on_continue(int) {
    int saved_errno = errno;
    take_terminal_again();
    errno = saved_errno;
}

void install_stop_handlers() {
    sigemptyset(&stop_action.sa_mask);
    stop_action.sa_handler = on_stop;
    stop_action.sa_flags = SA_RESTART;
    struct sigaction previous;
    sigaction(SIGTSTP, nullptr, &previous);
    // Ignored from the start (a shell without job control): stays ignored.
    if (previous.sa_handler != SIG_IGN) sigaction(SIGTSTP, &stop_action, nullptr);
    struct sigaction resume {};
    sigemptyset(&resume.sa_mask);
    resume.sa_handler = on_continue;
    resume.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &resume, nullptr);
}

void block_ending_signals(bool block, sigset_t& previous) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signals()) sigaddset(&set, s);
    sigaddset(&set, SIGTSTP);
    if (block) {
        sigprocmask(SIG_BLOCK, &set, &previous);
    } else {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
    }
}

}  // namespace

bool open_terminal() {
    if (tty >= 0) return true;
    // Our own open file description: O_NONBLOCK here leaves the shell's
    // and the game's descriptors of the terminal as they are.
    tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    return tty >= 0;
}

bool is_open() { return tty >= 0; }
int fd() { return tty; }

bool size(int& columns, int& rows) {
    winsize window{};
    if (tty < 0 || ioctl(tty, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) return false;
    columns = window.ws_col;
    rows = window.ws_row;
    return true;
}

bool cell_pixels(int& width, int& height) {
    winsize window{};
    if (tty < 0 || ioctl(tty, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0 ||
        window.ws_xpixel == 0 || window.ws_ypixel == 0)
        return false;
    width = window.ws_xpixel / window.ws_col;
    height = window.ws_ypixel / window.ws_row;
    return width > 0 && height > 0;
}

void enter_raw_mode() {
    if (tty < 0) return;
    if (!settings_saved) {
        if (tcgetattr(tty, &saved_settings) != 0) return;
        settings_saved = true;
    }
    termios raw = saved_settings;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &raw);
    raw_settings = raw;
    raw_mode = 1;
}

void leave_raw_mode() {
    if (tty < 0 || !settings_saved) return;
    tcsetattr(tty, TCSANOW, &saved_settings);
    raw_mode = 0;
}

namespace {

// Writes what the terminal takes now of `bytes`; a hang-up drops them all.
size_t write_what_fits(std::string_view bytes) {
    size_t written_in_all = 0;
    while (tty >= 0 && !gone && written_in_all < bytes.size()) {
        ssize_t written = write(tty, bytes.data() + written_in_all, bytes.size() - written_in_all);
        if (written > 0) {
            written_in_all += static_cast<size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            break;
        } else if (written >= 0 || errno != EINTR) {
            gone = true;
        }
    }
    return written_in_all;
}

}  // namespace

void flush_output() {
    output_sent += write_what_fits(std::string_view(output_queue).substr(output_sent));
    if (output_sent < output_queue.size() && !gone) return;
    output_queue.clear();
    output_sent = 0;
}

void queue_output(std::string_view bytes) {
    if (tty < 0 || gone) return;
    // With nothing waiting, what the terminal takes at once is not copied.
    if (output_queue.empty()) bytes.remove_prefix(write_what_fits(bytes));
    if (gone || bytes.empty()) return;
    output_queue.append(bytes);
}

size_t queued_output() { return output_queue.size() - output_sent; }

bool drain_output(int timeout_ms) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (queued_output() > 0 && !gone && std::chrono::steady_clock::now() < give_up) {
        pollfd out{tty, POLLOUT, 0};
        poll(&out, 1, 100);
        flush_output();
    }
    bool drained = queued_output() == 0;
    output_queue.clear();
    output_sent = 0;
    // What was dropped may end in the middle of a sequence and holds the
    // modes' end: the restore bytes cancel the one and end the others.
    if (!drained && !gone) restore_from_signal();
    return drained;
}

int read_some(char* buffer, int capacity) {
    if (tty < 0 || gone) return -1;
    pollfd in{tty, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return 0;
    if (!(in.revents & POLLIN) && (in.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        gone = true;
        return -1;
    }
    ssize_t got = read(tty, buffer, static_cast<size_t>(capacity));
    if (got > 0) return static_cast<int>(got);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    gone = true;
    return -1;
}

void set_restore_bytes(const std::string& bytes) {
    sigset_t previous;
    block_ending_signals(true, previous);
    size_t length = bytes.size() < sizeof restore_bytes ? bytes.size() : sizeof restore_bytes;
    std::memcpy(restore_bytes, bytes.data(), length);
    restore_length = static_cast<sig_atomic_t>(length);
    block_ending_signals(false, previous);
}

void install_signal_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = on_ending_signal;
    action.sa_flags = SA_SIGINFO;
    for (int s : ending_signals()) {
        sigaction(s, nullptr, &previous_actions[s]);
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (previous_actions[s].sa_handler != SIG_IGN) sigaction(s, &action, nullptr);
    }
    if (wake_pipe[1] >= 0) {
        struct sigaction resize {};
        sigemptyset(&resize.sa_mask);
        resize.sa_handler = on_resize;
        resize.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &resize, nullptr);
        install_stop_handlers();
    }
}

int wake_fd() { return wake_pipe[0]; }

bool take_continued(bool& modes_were_given_back) {
    bool taken = continued != 0;
    continued = 0;
    modes_were_given_back = modes_given_back != 0;
    if (taken) modes_given_back = 0;
    return taken;
}

bool take_resize() {
    if (wake_pipe[0] < 0) return false;
    char bytes[64];
    bool any = false;
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) any = true;
    return any;
}

}  // namespace terminal::device
