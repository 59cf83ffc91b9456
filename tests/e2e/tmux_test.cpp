// SPDX-License-Identifier: GPL-2.0-or-later
// A smoke test of the shipped launcher inside tmux, which speaks no kitty
// keyboard protocol and sits between the program and the real terminal.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A status of 0 means a normal exit with code 0; -1 covers both a pipe that could not be made and
// a program ended by a signal.
struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a program with this environment and returns its exit status and output.
CommandResult run_command(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    // execve wants writable char pointers, so the strings are copied; argv and envp point into
    // these copies, which must not change or go away before the child has started.
    std::vector<std::string> args = arguments, env = environment;
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    // Both arrays must end in a null pointer. The child gets exactly this environment and inherits
    // nothing from the test's own.
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        // Only standard output goes into the pipe; error messages still go wherever the test's own
        // do.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // No PATH search happens here, so the first argument must be a path. execve returns only
        // on failure, and _exit then leaves without flushing the stream buffers copied from the
        // parent.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent holds its own write end open, read never reports end of file and the loop
    // below would hang.
    close(out[1]);
    CommandResult result;
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block in
    // write, and waitpid would never return.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Returns a full path, as run_command needs, or an empty string, on which the tests skip
// themselves.
std::string find_tmux() {
    for (const char* path : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"}) {
        if (access(path, X_OK) == 0) return path;
    }
    return "";
}

// A private tmux server on its own socket, killed at the end.
class TmuxServer {
public:
    // Starts nothing yet; the server comes up with the first new-session. The process id in the
    // socket name keeps test processes running side by side apart, and TMUX_TMPDIR puts the socket
    // under the given home.
    TmuxServer(std::string tmux, const std::string& home)
        : tmux_(std::move(tmux)),
          socket_("brk2lnch-e2e-" + std::to_string(getpid())),
          environment_{"LANG=C.UTF-8",        "PATH=/usr/bin:/bin", "SHELL=/bin/sh",
                       "TERM=xterm-256color", "HOME=" + home,       "TMUX_TMPDIR=" + home} {}
    // Also ends the pane's "sleep 600". It runs when an ASSERT leaves the test early too, and
    // before the directory goes, because the tests declare TempDir first.
    ~TmuxServer() { run({"kill-server"}); }

    CommandResult run(std::vector<std::string> arguments) const {
        // Each command must name the same socket to reach this server; "-f /dev/null" keeps the
        // user's tmux configuration out of the test.
        arguments.insert(arguments.begin(), {tmux_, "-L", socket_, "-f", "/dev/null"});
        return run_command(arguments, environment_);
    }

    // One string for each row of the pane, so an index is a row counted from 0. A failed command
    // with no output gives an empty vector.
    std::vector<std::string> capture(const std::string& target) const {
        std::istringstream text(run({"capture-pane", "-p", "-t", target}).output);
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    // Waits until some line of the pane holds `text`; returns its index.
    int wait_for_line(const std::string& target, const std::string& text, std::vector<std::string>& lines) const {
        // Looks at least once, then every 50 ms. `lines` keeps the last capture, so on success the
        // index belongs to it, and on a timeout, when -1 is returned, the failure message can show
        // it.
        auto deadline = std::chrono::steady_clock::now() + 30s;
        do {
            lines = capture(target);
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
            }
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return -1;
    }

private:
    std::string tmux_;
    std::string socket_;
    std::vector<std::string> environment_;
};

// The bar marks where each row starts, which makes leading spaces and empty rows visible in a
// failure message.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "|" + line + "\n";
    return out;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST(TmuxTest, MenuKeysAndQuitInsideTmux) {
    std::string tmux = find_tmux();
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    write_standard_data_file(dir.path());
    TmuxServer server(tmux, dir.path());
    // The shell goes on after the launcher, so that the pane stays and shows
    // where the next prompt would stand.
    std::string command = std::string("'") + e2e::launcher_binary + "' -skip; echo \"exit status $?\"; exec sleep 600";
    ASSERT_EQ(server.run({"new-session", "-d", "-s", "e2e", "-x", "90", "-y", "30", "-c", dir.path(), command}).status,
              0);

    std::vector<std::string> lines;
    int top = server.wait_for_line("e2e", "┌──[X]", lines);
    ASSERT_GE(top, 0) << joined(lines);
    std::string dashes;
    for (int i = 0; i < 32; ++i) dashes += "─";
    // Cuts off what stands left of the frame. substr counts bytes and a dash takes 3 in UTF-8, so
    // 27 * 3 bytes are 27 dashes. The row is 80 columns wide: 6 for the corner and close box, 27
    // dashes, 14 for the title, 32 dashes and the corner.
    EXPECT_EQ(trimmed(lines[top].substr(lines[top].find("┌"))),
              "┌──[X]" + dashes.substr(0, 27 * 3) + "> Brakmoor 2 <" + dashes + "┐")
        << joined(lines);
    ASSERT_GE(server.wait_for_line("e2e", "Warp to level: 1   Control:  Neither", lines), 0) << joined(lines);
    // Measured from the frame's top row, so the check holds wherever the screen stands in the
    // larger pane.
    EXPECT_EQ(server.wait_for_line("e2e", "Warp to level: 1", lines), top + 16) << joined(lines);

    // Status 0 only says that tmux took the key; its effect is awaited by polling for the changed
    // row.
    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "Down"}).status, 0);
    EXPECT_EQ(server.wait_for_line("e2e", "Warp to level: 2   Control:", lines), top + 16) << joined(lines);

    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "Escape"}).status, 0);
    // The question must be on screen before the answer is sent, or "y" could reach the menu
    // instead.
    ASSERT_GE(server.wait_for_line("e2e", "Quit Brakmoor? [Y/N]", lines), 0) << joined(lines);
    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "y"}).status, 0);
    int exit_line = server.wait_for_line("e2e", "exit status", lines);
    // The two rows above are read below, so an index under 2 would reach before the start of the
    // vector.
    ASSERT_GE(exit_line, 2) << joined(lines);
    EXPECT_EQ(trimmed(lines[exit_line]), "exit status 0");
    EXPECT_EQ(trimmed(lines[exit_line - 2]), "QKM Brakmoor Launcher") << joined(lines);
    EXPECT_EQ(trimmed(lines[exit_line - 1]), "DRX Brakmoor for id Software's DOOM");

    // The pane still exists because the shell sleeps on, so tmux can report the modes the launcher
    // left behind.
    std::string flags = server
                            .run({"display-message", "-p", "-t", "e2e",
                                  "#{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag}"})
                            .output;
    EXPECT_EQ(flags, "1 0 0 0\n") << "cursor shown, then mouse any, button and standard reporting";
}

// tmux passes the mouse on whatever TERM says inside it; vt100's terminfo
// knows no mouse, and tmux answers no mode query.
TEST(TmuxTest, WithTermVt100InsideTmuxTheMenuHasTheMouse) {
    std::string tmux = find_tmux();
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    write_standard_data_file(dir.path());
    TmuxServer server(tmux, dir.path());
    // The assignment before the command sets TERM for the launcher alone, over the value tmux
    // gives the pane.
    std::string command =
        std::string("TERM=vt100 '") + e2e::launcher_binary + "' -skip; echo \"exit status $?\"; exec sleep 600";
    ASSERT_EQ(server.run({"new-session", "-d", "-s", "e2e", "-x", "80", "-y", "26", "-c", dir.path(), command}).status,
              0);
    std::vector<std::string> lines;
    ASSERT_GE(server.wait_for_line("e2e", "Warp to level: 1   Control:", lines), 0) << joined(lines);
    // Read once, not polled: mouse reporting must already be on when the menu row appears.
    std::string flags = server.run({"display-message", "-p", "-t", "e2e", "#{mouse_any_flag}#{mouse_sgr_flag}"}).output;
    EXPECT_EQ(flags, "11\n") << "mouse reporting, any motion and SGR\n" << joined(lines);
    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "Escape"}).status, 0);
    ASSERT_GE(server.wait_for_line("e2e", "Quit Brakmoor? [Y/N]", lines), 0) << joined(lines);
    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "y"}).status, 0);
    int exit_line = server.wait_for_line("e2e", "exit status", lines);
    ASSERT_GE(exit_line, 0) << joined(lines);
    EXPECT_EQ(trimmed(lines[exit_line]), "exit status 0") << joined(lines);
}

// What the status line shows of a pane: its title and its window's name.
std::string status_of(const TmuxServer& server) {
    return server.run({"display-message", "-p", "-t", "e2e", "#{pane_title}|#{window_name}"}).output;
}

TEST(TmuxTest, LauncherLeavesTitleAndStatusLineAsTheyWere) {
    std::string tmux = find_tmux();
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    write_standard_data_file(dir.path());
    TmuxServer server(tmux, dir.path());
    // Named, so that tmux does not rename the window after the running command.
    std::string command =
        std::string("read go; '") + e2e::launcher_binary + "' -skip; echo \"exit status $?\"; exec sleep 600";
    ASSERT_EQ(
        server.run({"new-session", "-d", "-s", "e2e", "-n", "game", "-x", "80", "-y", "26", "-c", dir.path(), command})
            .status,
        0);
    // The shell is still waiting in "read go", so this is the state before the launcher starts;
    // the Enter below lets it go on.
    std::string before = status_of(server);
    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "Enter"}).status, 0);
    std::vector<std::string> lines;
    ASSERT_GE(server.wait_for_line("e2e", "Warp to level: 1   Control:", lines), 0) << joined(lines);
    // A title changed and later put back would pass the check at the end, and only this one would
    // catch it.
    EXPECT_EQ(status_of(server), before) << "while the menu runs";
    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "Escape"}).status, 0);
    ASSERT_GE(server.wait_for_line("e2e", "Quit Brakmoor? [Y/N]", lines), 0) << joined(lines);
    ASSERT_EQ(server.run({"send-keys", "-t", "e2e", "y"}).status, 0);
    // The shell prints this line after the launcher has ended, so the last comparison covers
    // whatever it sent on its way out.
    ASSERT_GE(server.wait_for_line("e2e", "exit status", lines), 0) << joined(lines);
    EXPECT_EQ(status_of(server), before) << "after the launcher ended";
}

}  // namespace
