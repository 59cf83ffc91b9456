// SPDX-License-Identifier: GPL-2.0-or-later
#include "e2e/pty_screen.h"

#include "e2e/emulator.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): "∞" is three bytes, E2 88 9E,
// and counts as 1. has_text and find_text use the result as a number of cells, so the text they
// look for must take one code point per cell.
int code_points(std::string_view text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The program gets only these variables, nothing inherited from the test process. Entries in
// launch.environment replace the defaults of the same name.
std::vector<std::string> environment_strings(const Launch& launch) {
    std::map<std::string, std::string> environment = {{"TERM", launch.term},
                                                      {"LANG", "C.UTF-8"},
                                                      {"PATH", "/usr/local/bin:/usr/bin:/bin"},
                                                      {"HOME", launch.directory}};
    for (const auto& [name, value] : launch.environment) environment[name] = value;
    std::vector<std::string> strings;
    for (const auto& [name, value] : environment) {
        // An empty value leaves the variable unset, so a test can drop a default such as LANG by
        // giving it as "".
        if (!value.empty()) strings.push_back(name + "=" + value);
    }
    return strings;
}

}  // namespace

Replies Replies::xterm() {
    Replies r;
    r.device_attributes = true;
    r.cursor_position = true;
    r.mode_reports = true;
    return r;
}

// Builds on xterm(), so a reply added there is given here too.
Replies Replies::kitty() {
    Replies r = xterm();
    r.kitty_keyboard = true;
    r.kitty_graphics = true;
    r.sgr_status = true;
    return r;
}

PtyScreen::PtyScreen(const Launch& launch)
    : emulator_(std::make_unique<Emulator>(launch.columns, launch.rows, launch.replies)),
      columns_(launch.columns),
      rows_(launch.rows),
      link_rate_(launch.link_bytes_per_second),
      link_piece_(std::max(1, launch.link_piece_bytes)),
      link_reckoned_(Clock::now()),
      answer_delay_(launch.answer_delay_ms) {
    std::vector<std::string> strings = environment_strings(launch);
    // Paths count from here, not from the directory the program runs in.
    std::vector<std::string> arguments = {std::filesystem::absolute(launch.program).string()};
    std::string stdout_path = launch.stdout_path.empty() ? "" : std::filesystem::absolute(launch.stdout_path).string();
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());

    // Everything the child needs is prepared before the fork.
    std::vector<char*> argv, envp;
    // argv and envp point into the strings of these two vectors, so neither vector may change
    // between here and execve.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The size is in place before the program starts, so its first query already sees it. Pixels
    // are cells times cell size: 90 columns of 8 pixels give 720.
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_xpixel = static_cast<unsigned short>(columns_ * launch.cell_width_px);
    size.ws_ypixel = static_cast<unsigned short>(rows_ * launch.cell_height_px);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    // The child is a copy of the test process and must leave only through execve or _exit;
    // returning or throwing would run the test's own code a second time. Code 126 means the setup
    // failed, 127 that execve did.
    if (pid_ == 0) {
        if (chdir(launch.directory.c_str()) != 0) _exit(126);
        if (!stdout_path.empty()) {
            int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
            close(out);
        }
        ::signal(SIGPIPE, SIG_DFL);
        rlimit no_core{0, 0};  // tests kill programs with SIGQUIT and SIGSEGV
        setrlimit(RLIMIT_CORE, &no_core);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Without close-on-exec, a program started later by the same test would inherit this
    // descriptor and keep the terminal open after the destructor closes it.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Non-blocking, so that read_available can read until EAGAIN and send can turn to reading when
    // the terminal's input is full.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // wait_quiet measures from here until the first byte comes, so a program that has not drawn
    // yet does not count as quiet at once.
    last_output_ = Clock::now();
}

// Once exit_status_ is set the process has been reaped and its number may belong to another, so
// only an unreaped child is killed. SIGKILL cannot be caught, which lets the blocking reap finish.
PtyScreen::~PtyScreen() {
    if (!exit_status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
}

// Writes everything, in parts if need be. When the terminal takes no more, it reads output to get
// the program moving; that read may call send again with the emulator's answers.
void PtyScreen::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            read_available(1ms);  // the program may be blocked writing to us
        } else if (n < 0 && errno != EINTR) {
            return;  // the program is gone
        }
    }
}

// Pumping between press and release lets the program draw its pressed state and keeps its output
// flowing while the button is held.
void PtyScreen::click(int column, int row, Milliseconds hold) {
    send(sgr_mouse(0, column, row, true));
    pump(hold);
    send(sgr_mouse(0, column, row, false));
}

void PtyScreen::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    // The emulator changes first: the ioctl sends SIGWINCH, and what the program then draws must
    // meet a screen of the new size.
    emulator_->resize(columns, rows);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyScreen::signal(int signal_number) {
    if (!exit_status_) kill(pid_, signal_number);
}

// libvterm loses a UTF-8 character cut between two of its writes in some
// places, which a real terminal does not: a character's first bytes wait
// for the rest.
void PtyScreen::take(const char* bytes, size_t count) {
    // The raw record gets every byte on arrival, also those held back from the emulator below.
    output_.append(bytes, count);
    last_output_ = Clock::now();
    std::string data = utf8_carry_ + std::string(bytes, count);
    size_t tail = 0;
    // Looks back for the last character's first byte; three bytes are enough, as the longest
    // unfinished character is three of four. If a read ends in E2 88, the first two bytes of "∞",
    // back = 2 finds E2 with length 3, so tail is 2 and both bytes wait in utf8_carry_. With 9E
    // there as well, back = 3 equals the length and tail stays 0.
    for (size_t back = 1; back <= std::min<size_t>(3, data.size()); ++back) {
        auto c = static_cast<unsigned char>(data[data.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back) tail = back;
        break;
    }
    utf8_carry_ = data.substr(data.size() - tail);
    data.resize(data.size() - tail);
    std::string answers = emulator_->feed(data.data(), data.size());
    if (answers.empty()) return;
    if (answer_delay_.count() == 0) return send(answers);
    // The delay is the same for each answer, so the queue stays in order of due time and
    // send_due_answers need only look at its front.
    answers_due_.emplace_back(Clock::now() + answer_delay_, answers);
}

void PtyScreen::send_due_answers() {
    auto now = Clock::now();
    while (!answers_due_.empty() && answers_due_.front().first <= now) {
        // Taken off the queue before sending, because send may come back here through
        // read_available and would otherwise send the same answer twice.
        std::string answers = std::move(answers_due_.front().second);
        answers_due_.erase(answers_due_.begin());
        send(answers);
    }
}

// One step of the event loop under the pump and wait methods: sends due answers, waits for output
// and feeds it to the emulator. Returns true only if bytes were taken.
bool PtyScreen::read_available(Milliseconds timeout) {
    send_due_answers();
    if (!answers_due_.empty()) {  // wake for the next answer's moment
        // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and spin until the
        // answer is due.
        auto next = std::chrono::ceil<Milliseconds>(answers_due_.front().first - Clock::now());
        timeout = std::max(Milliseconds(0), std::min(timeout, next));
    }
    // After a hang-up, poll on the terminal would return at once, so the waiting is done without a
    // descriptor. Reaping here lets wait_until see that the program has ended.
    if (hung_up_) {
        reap(false);
        // Nothing more can arrive; wait as asked, in short steps.
        if (timeout.count() > 0) poll(nullptr, 0, static_cast<int>(std::min<long>(timeout.count(), 10)));
        return false;
    }
    size_t allowed = link_allows(timeout);
    if (allowed == 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
    bool took = false;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master_, buffer, std::min(sizeof buffer, allowed));
        if (n > 0) {
            take(buffer, static_cast<size_t>(n));
            took = true;
            // With a limited link, one read uses up what link_allows granted; without one, the
            // loop goes on until the terminal is empty.
            if (link_rate_ > 0) {
                link_allowance_ -= static_cast<double>(n);
                break;  // the rest waits for the link
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EIO (or end of file): every holder of the terminal's other side has gone.
            if (n == 0 || errno != EAGAIN) hung_up_ = true;
            break;
        }
    }
    return took;
}

// A slow link carries its bytes a second and stores none up while idle
// beyond a hundredth of a second's worth: how many bytes may be read now,
// after waiting up to `timeout` for at least one.
size_t PtyScreen::link_allows(Milliseconds timeout) {
    if (link_rate_ <= 0) return SIZE_MAX;
    // The ceiling must be at least one piece, or the allowance could never reach it: at 1000 bytes
    // a second a hundredth is 10, too little for a piece of 50.
    double most = std::max(link_rate_ / 100, link_piece_);
    auto update = [&] {
        auto now = Clock::now();
        link_allowance_ += std::chrono::duration<double>(now - link_reckoned_).count() * link_rate_;
        link_allowance_ = std::min(link_allowance_, most);
        link_reckoned_ = now;
    };
    update();
    // With nothing saved up, a piece of 50 at 1000 bytes a second takes 50 ms. If the timeout is
    // shorter, it is waited out and 0 returned, but the time still counts towards the next call.
    if (link_allowance_ < link_piece_) {
        double wait_ms = (link_piece_ - link_allowance_) / link_rate_ * 1000;
        if (wait_ms > static_cast<double>(timeout.count())) {
            poll(nullptr, 0, static_cast<int>(timeout.count()));
            update();
            return 0;
        }
        poll(nullptr, 0, static_cast<int>(std::ceil(wait_ms)));
        update();
    }
    // Checked again because a signal can end the poll early.
    if (link_allowance_ < link_piece_) return 0;
    // Larger pieces are handed out one at a time; with a piece of 1, all whole bytes saved up may
    // go.
    return link_piece_ > 1 ? static_cast<size_t>(link_piece_) : static_cast<size_t>(link_allowance_);
}

// Collects the exit status once; later calls do nothing. waitpid is not asked about stops, so a
// program halted by SIGSTOP still counts as running.
void PtyScreen::reap(bool block) {
    if (exit_status_ || pid_ <= 0) return;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return;
    ExitStatus s;
    s.exited = WIFEXITED(status);
    // A program killed by SIGKILL gives exited false, code -1 and signal 9; one that ends by
    // itself has signal 0.
    s.code = s.exited ? WEXITSTATUS(status) : -1;
    s.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    exit_status_ = s;
}

void PtyScreen::pump(Milliseconds duration) {
    auto deadline = Clock::now() + duration;
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        // The cast rounds down, so the extra millisecond keeps the last fraction from becoming a
        // busy loop of zero timeouts.
        read_available(std::chrono::duration_cast<Milliseconds>(deadline - now) + 1ms);
    }
}

// The condition is tested before the first read and again after each one, even the last before the
// deadline. It gives up early only when the program is reaped and the terminal hung up, as the
// screen can then change no more.
bool PtyScreen::wait_until(const std::function<bool(const PtyScreen&)>& condition, Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition(*this)) return true;
        auto now = Clock::now();
        if (now >= deadline || (hung_up_ && exit_status_)) return false;
        read_available(std::min(std::chrono::duration_cast<Milliseconds>(deadline - now) + 1ms, Milliseconds(50)));
    }
}

bool PtyScreen::wait_for_text(int column, int row, std::string_view text, Milliseconds timeout) {
    return wait_until([&](const PtyScreen& s) { return s.has_text(column, row, text); }, timeout);
}

// Quiet counts from the last byte received, even before this call. Directly after send it may thus
// return true before the program has reacted; wait for the reaction with wait_until first.
bool PtyScreen::wait_quiet(Milliseconds quiet, Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto now = Clock::now();
        if (hung_up_ || now - last_output_ >= quiet) return true;
        if (now >= deadline) return false;
        auto until_quiet = std::chrono::duration_cast<Milliseconds>(last_output_ + quiet - now) + 1ms;
        read_available(std::min(until_quiet, std::chrono::duration_cast<Milliseconds>(deadline - now) + 1ms));
    }
}

// Keeps reading while it waits, since a program blocked on a full terminal would never exit. Empty
// if the program still runs at the timeout.
std::optional<ExitStatus> PtyScreen::wait_exit(Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!exit_status_ && Clock::now() < deadline) {
        read_available(10ms);
        // read_available reaps only after a hang-up, which a surviving child of the program can
        // hold off by keeping the terminal open.
        reap(false);
    }
    // The last bytes may still wait in the terminal after the program ended.
    while (exit_status_ && !hung_up_ && read_available(0ms)) {}
    return exit_status_;
}

Cell PtyScreen::cell(int column, int row) const {
    // Columns and rows count from 1, and anything outside the screen reads as a blank, so text()
    // may run past the edge.
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return Cell{" ", {}, {}, false, false};
    return emulator_->cell(column, row);
}

std::string PtyScreen::text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c) out += cell(c, row).text;
    return out;
}

std::string PtyScreen::row_text(int row) const {
    std::string out = text(1, row, columns_);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool PtyScreen::has_text(int column, int row, std::string_view wanted) const {
    return text(column, row, code_points(wanted)) == wanted;
}

// Searches from the top left, row by row, and returns the first match. Text wrapped onto a second
// row is not found; an empty text matches at (1, 1).
std::optional<Position> PtyScreen::find_text(std::string_view wanted) const {
    int length = code_points(wanted);
    for (int row = 1; row <= rows_; ++row) {
        for (int column = 1; column + length - 1 <= columns_; ++column) {
            if (text(column, row, length) == wanted) return Position{column, row};
        }
    }
    return std::nullopt;
}

Position PtyScreen::cursor() const { return emulator_->cursor(); }

Modes PtyScreen::modes() const { return emulator_->modes(); }

LineDiscipline PtyScreen::line_discipline() const {
    // On a pseudo-terminal's master side this reads the program's side.
    termios t{};
    LineDiscipline d;
    if (tcgetattr(master_, &t) != 0) return d;
    d.canonical = (t.c_lflag & ICANON) != 0;
    d.echo = (t.c_lflag & ECHO) != 0;
    d.signals = (t.c_lflag & ISIG) != 0;
    return d;
}

std::string PtyScreen::describe() const {
    std::ostringstream out;
    out << "screen " << columns_ << "x" << rows_ << ":\n";
    for (int row = 1; row <= rows_; ++row) {
        out << (row < 10 ? " " : "") << row << " |" << row_text(row) << "\n";
    }
    Modes m = modes();
    Position at = cursor();
    out << "cursor (" << at.column << ", " << at.row << ") " << (m.cursor_visible ? "visible" : "hidden") << "; mouse "
        << m.mouse_reporting << (m.sgr_mouse ? " sgr" : "") << "; kitty flags pushed " << m.kitty_keyboard_flags.size()
        << (m.alternate_screen ? "; alternate screen" : "") << "; " << output_.size() << " bytes received";
    if (exit_status_) {
        out << "; "
            << (exit_status_->exited ? "exited " + std::to_string(exit_status_->code)
                                     : "killed by signal " + std::to_string(exit_status_->signal));
    } else {
        out << "; running";
    }
    out << "\n";
    return out.str();
}

// A plain press takes the short form, kitty_key(27) giving ESC [27u. The event is a subfield of
// the modifiers, so any other event writes them out too, even when they are 1, meaning none.
std::string kitty_key(int code, KeyEvent event, int modifiers) {
    std::string out = "\x1b[" + std::to_string(code);
    if (event != KeyEvent::press || modifiers != 1) {
        out += ";" + std::to_string(modifiers);
        if (event != KeyEvent::press) out += ":" + std::to_string(static_cast<int>(event));
    }
    return out + "u";
}

// The final letter tells press from release: button 0 at column 30, row 13 is ESC [<0;30;13M when
// pressed and the same with m when let go.
std::string sgr_mouse(int button, int column, int row, bool press) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) +
           (press ? "M" : "m");
}

}  // namespace e2e
