// The PC's EXEC: start a program file, native or a DOS program carried by an
// emulator the caller names, wait for it, and say why a start failed. It
// knows no program of the launcher and words nothing for the player; the
// caller chooses the program, the emulator and its settings.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace exec {

// The longest command tail DOS EXEC takes, the CR after it not counted.
constexpr size_t DOS_TAIL_LIMIT = 126;

// One setting of the emulator's configuration that a run wants, with the
// value the emulator itself has: the run gives it only where the player's
// own configuration leaves it at that default, so that the player's wins.
struct EmulatorSetting {
    std::string section;
    std::string key;
    std::string value;
    std::string emulator_default;
};

// What carries a DOS program on this machine: a DOSBox build.
struct DosEmulator {
    std::string program;  // the file to execute; empty when there is none to be had
    std::vector<EmulatorSetting> settings;
    std::string run_files_name;  // how the run's temporary folder is named, so a stray one tells whose it is
};

struct ProgramRequest {
    // A bare name is found in the current directory as DOS finds it (never
    // along the PATH); a name with a slash is taken as it is.
    std::string program;
    // arguments[0] is the name the program is known by; for a DOS program the
    // words after it, up to the first empty one, make its command tail.
    std::vector<std::string> arguments;
    DosEmulator dos_emulator;  // used only when the program is a DOS program
};

enum class StartFailure {
    none,
    not_startable,      // no such file, not an executable regular file, or the system refused it
    dos_tail_too_long,  // the command tail is over DOS_TAIL_LIMIT
    dos_command_line,   // the command line has what the emulator's DOS shell takes for its own
    no_emulator,        // a DOS program, and the request has no emulator
    no_run_files,       // the run's settings had no place; detail: the system's reason
};

struct ProgramStart {
    bool started = false;  // how the program ended is not told
    StartFailure failure = StartFailure::none;
    std::string detail;
};

// Starts the program, hands the screen to it through the host for its run,
// and waits for it.
ProgramStart run(const ProgramRequest& request);

// True for a regular file that starts with a whole DOS program header under
// the MZ (or ZM) signature. Such a file is never an ELF program or a script,
// nor one the system runs itself (a Windows program behind its DOS stub).
bool is_dos_program(const std::string& file);

// Worth handing the screen over for: a regular file we may execute.
bool can_start(const std::string& file);

// The emulator settings that a run adds: those of `wanted` that
// `player_config` (the text of the player's own DOSBox configuration) leaves
// at DOSBox's defaults, as configuration text.
std::string dos_run_config(const std::string& player_config, const std::vector<EmulatorSetting>& wanted);

}  // namespace exec
