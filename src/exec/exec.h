// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's EXEC: start a program file, native or a DOS program carried by an
// emulator the caller names, wait for it, and say why a start failed. It
// knows no program of the launcher and words nothing for the player; the
// caller chooses the program, the emulator and its settings.
#pragma once

#include <cstddef>
#include <functional>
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

// The emulator's answer naming the player's own configuration file is a
// file name, given at once: a longer or slower one is left out.
constexpr size_t DOS_CONFIG_ANSWER_LIMIT = 4096;
constexpr int DOS_CONFIG_ANSWER_SECONDS = 3;

// Why a run goes on without the player's own emulator configuration.
enum class EmulatorNotice {
    config_answer_too_long,  // over DOS_CONFIG_ANSWER_LIMIT bytes
    config_answer_too_slow,  // no end within DOS_CONFIG_ANSWER_SECONDS
};

// What carries a DOS program on this machine: a DOSBox build.
struct DosEmulator {
    std::string program;  // the file to execute; empty when there is none to be had
    std::vector<EmulatorSetting> settings;
    std::string run_files_name;  // how the run's temporary folder is named, so a stray one tells whose it is
    // Told before the program starts, when the run leaves something out.
    std::function<void(EmulatorNotice)> tell;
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
    not_startable,       // no such file, not an executable regular file, or the system refused it
    dos_tail_too_long,   // the command tail is over DOS_TAIL_LIMIT
    dos_command_line,    // the command line has what the emulator's DOS shell takes for its own
    no_emulator,         // a DOS program, and the request has no emulator
    no_run_files,        // the run's settings had no place; detail: the system's reason
    emulator_signalled,  // the emulator ran and was ended by a signal: end_signal
};

struct ProgramStart {
    // How a program that started ended is not told, but for an emulator
    // ended by a signal: it carried no program, or lost it.
    bool started = false;
    StartFailure failure = StartFailure::none;
    std::string detail;
    int end_signal = 0;
};

// The system's name for the signal that ended a program (end_signal).
std::string end_signal_name(int signal_number);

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
