// What the EXEC needs of the operating system, one implementation per
// platform beside it (*_posix.cpp here); the rest of exec/ is the same on all.
#pragma once

#include <string>
#include <vector>

namespace exec::system {

// `name` made absolute against the current directory, so that nothing
// searches for it again. Empty when the current directory is unknown.
std::string absolute_file(const std::string& name);

// An MZ-headed file that the system runs as its own kind of program, not
// as DOS (Windows: one with a PE header after the DOS one).
bool runs_itself(const std::string& file);

// Starts `file` with `arguments` and the environment, the screen handed over
// through the host for the run, and waits. False when it did not start.
bool start_and_wait(const std::string& file, const std::vector<std::string>& arguments);

// What command[0] run with the rest of `command` writes to its standard
// output; no input, its errors thrown away, nothing on the screen.
std::string captured_output(const std::vector<std::string>& command);

// The run's own files, removed with it: a folder for its settings and, when
// the game folder's path has characters the emulator's MOUNT cannot take
// (blanks, quotes), a link of a plain name to that folder.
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

// A path that the emulator's MOUNT takes as it is.
bool plain_path(const std::string& path);

}  // namespace exec::system
