// SPDX-License-Identifier: GPL-2.0-or-later
// What the EXEC needs of the operating system, one implementation per
// platform beside it (*_posix.cpp here); the rest of exec/ is the same on all.
#pragma once

#include <string>
#include <vector>

namespace exec::system {

// `name` made absolute against the current directory, so that nothing
// searches for it again. Empty when the current directory is unknown.
std::string absolute_file(const std::string& name);

// How a program the EXEC waited for ended.
struct ProgramEnd {
    bool started = false;
    int signal = 0;  // the signal that ended it; 0 when it exited
};

// An MZ-headed file that the system runs as its own kind of program, not
// as DOS (Windows: one with a PE header after the DOS one).
bool runs_itself(const std::string& file);

// Where a program runs: in the launcher's job, as a native game does (what
// the terminal sends reaches both), or in a session of its own, as DOSBox
// does, which sets its process group's priority. The launcher passes on to
// the latter what the terminal sends the job: Ctrl-C and Ctrl-\, and Ctrl-Z,
// with which both stop.
enum class ProgramSession { launchers, own };

// Starts `file` with `arguments` and the environment, the screen handed over
// through the host for the run, and waits. Not started when an ending
// signal waits.
ProgramEnd start_and_wait(const std::string& file, const std::vector<std::string>& arguments,
                          ProgramSession session = ProgramSession::launchers);

// For the life of one EXEC, SIGTERM and SIGHUP (those not ignored) wait: a
// program started meanwhile is ended with them, and the run's files are
// removed, before they take their course (the host's handlers, which give
// the terminal back, or their default action) as this ends.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// True when one of them waits.
bool ending_requested();

// What command[0] run with the rest of `command` wrote to its standard
// output, at most `limit` bytes within `time_limit_ms`; no input, its errors
// thrown away, nothing on the screen. It runs in a process group of its
// own, which is ended once the output is read or either limit runs out.
enum class CaptureEnd { whole, too_long, too_slow, ending };  // ending: an ending signal waits
struct Captured {
    std::string output;
    CaptureEnd end = CaptureEnd::whole;
};
Captured captured_output(const std::vector<std::string>& command, size_t limit, int time_limit_ms);

// The run's own files, removed with it: a folder for its settings and, when
// the game folder's path is not plain, a link of a plain name to that folder.
class RunFiles {
public:
    RunFiles() = default;
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    ~RunFiles();

    // False, with errno set, when there is no place for them.
    bool make(const std::string& name, const std::string& game_folder);
    bool write_config(const std::string& text);
    const std::string& drive_c() const { return drive_c_; }
    const std::string& config() const { return config_; }

private:
    std::string path_, link_, config_, drive_c_;
};

// A path that the emulator takes as it is: no characters its MOUNT cannot
// take (blanks, quotes), and short. DOSBox 0.74 overflows fixed buffers at a
// MOUNT path of about 240 characters and a -conf path of about 460.
constexpr size_t PLAIN_PATH_LIMIT = 128;
bool plain_path(const std::string& path);

}  // namespace exec::system
