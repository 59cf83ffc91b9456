// SPDX-License-Identifier: GPL-2.0-or-later
// A DOS program on a machine without DOS: DOSBox runs it, its folder mounted
// as drive C:, as the PC's EXEC would have run it. The DOS command line, the
// player's DOSBox configuration and the run's own settings.
#include "exec/dos_run.h"
#include "exec/system.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace exec {

namespace {

// The fixed part of an MZ header: what DOS reads before it can load anything.
constexpr size_t DOS_HEADER_SIZE = 28;

ProgramStart failed(StartFailure why, std::string detail = {}) {
    ProgramStart start;
    start.failure = why;
    start.detail = std::move(detail);
    return start;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string folder_of(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == 0 ? "/" : file.substr(0, slash);
}

bool regular_file(const std::string& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error);
}

// What DOSBox's shell would take for something else: redirection, pipes and
// the batch variables of the AUTOEXEC.BAT that its commands run from.
bool fits_dos_shell(const std::string& word) {
    for (unsigned char c : word)
        if (c < 0x20 || c == 0x7F || std::strchr("<>|%", c) != nullptr) return false;
    return true;
}

// The command tail as DOS builds it: a blank before each word, up to the
// first empty word.
std::string command_tail(const std::vector<std::string>& arguments) {
    std::string tail;
    for (size_t i = 1; i < arguments.size() && !arguments[i].empty(); ++i) tail += " " + arguments[i];
    return tail;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// DOSBox compares section and key names ignoring case.
bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The value the configuration gives `key` in `section` (the last one, as
// DOSBox reads on).
std::optional<std::string> configured_value(const std::string& config, const std::string& section,
                                            const std::string& key) {
    std::istringstream lines(config);
    std::string current;
    std::optional<std::string> value;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == '%') continue;
        size_t equals = line.find('=');
        if (line[0] == '[') {
            current = trimmed(line.substr(1, line.find(']') - 1));
        } else if (equals != std::string::npos && same_name(current, section) &&
                   same_name(trimmed(line.substr(0, equals)), key)) {
            value = trimmed(line.substr(equals + 1));
        }
    }
    return value;
}

// The player's own DOSBox configuration file, as `dosbox` started in the
// game folder without -conf would read it: a dosbox.conf there (named
// through the run's link when the folder has one), else the one that
// `dosbox -printconf` names (whatever the build's version). Started with
// -conf it reads neither, so the run names it.
std::optional<std::string> player_config_file(const DosEmulator& emulator, const std::string& dosbox,
                                              const system::RunFiles& run) {
    std::string local = run.drive_c() + "/dosbox.conf";
    if (regular_file(local)) return local;
    // "-c exit" ends a build that does not know -printconf instead of leaving it waiting.
    system::Captured answer = system::captured_output({dosbox, "-printconf", "-c", "exit"}, DOS_CONFIG_ANSWER_LIMIT,
                                                      DOS_CONFIG_ANSWER_SECONDS * 1000);
    if (answer.end != system::CaptureEnd::whole) {
        if (emulator.tell && answer.end != system::CaptureEnd::ending)
            emulator.tell(answer.end == system::CaptureEnd::too_long ? EmulatorNotice::config_answer_too_long
                                                                     : EmulatorNotice::config_answer_too_slow);
        return std::nullopt;
    }
    std::string own = trimmed(answer.output);
    if (own.find('\n') == std::string::npos && !own.empty() && regular_file(own)) return own;
    return std::nullopt;
}

std::string file_text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The player's configuration first and the run's last, as DOSBox lets a later
// file win; the run's holds only what the player left alone. The player's
// AUTOEXEC section runs before these commands, so C: is made the folder anew.
std::vector<std::string> dosbox_command(const std::string& dosbox, const std::optional<std::string>& player_config,
                                        const system::RunFiles& run, const std::string& command_line) {
    std::vector<std::string> command = {dosbox};
    if (player_config) command.insert(command.end(), {"-conf", *player_config});
    command.insert(command.end(), {"-conf", run.config(), "-c", "mount -u c", "-c", "mount c " + run.drive_c(), "-c",
                                   "c:", "-c", command_line, "-c", "exit"});
    return command;
}

// DOSBox ended by a signal (its own buffer checks abort it, say) ran no
// game, or lost it: unlike a game's end, that is the start's failure. It
// runs in a session of its own, so that the priority its configuration asks
// for (it sets its process group's) is its own, not the launcher's.
ProgramStart start_emulator(const std::string& dosbox, const std::vector<std::string>& command) {
    system::ProgramEnd end = system::start_and_wait(dosbox, command, system::ProgramSession::own);
    if (!end.started) return failed(StartFailure::not_startable);
    if (end.signal == 0) return {true, StartFailure::none, {}, 0};
    ProgramStart start = failed(StartFailure::emulator_signalled);
    start.end_signal = end.signal;
    return start;
}

}  // namespace

bool is_dos_program(const std::string& file) {
    if (!regular_file(file)) return false;
    std::ifstream in(file, std::ios::binary);
    char header[DOS_HEADER_SIZE];
    if (!in.read(header, sizeof header)) return false;
    bool dos_header = (header[0] == 'M' && header[1] == 'Z') || (header[0] == 'Z' && header[1] == 'M');
    return dos_header && !system::runs_itself(file);
}

std::string dos_run_config(const std::string& player_config, const std::vector<EmulatorSetting>& wanted) {
    std::string config = "# One run's settings; the player's configuration was read before this.\n";
    for (const EmulatorSetting& setting : wanted) {
        std::optional<std::string> player = configured_value(player_config, setting.section, setting.key);
        if (player && !same_name(*player, setting.emulator_default)) continue;
        config += "[" + setting.section + "]\n" + setting.key + "=" + setting.value + "\n";
    }
    return config;
}

ProgramStart start_dos(const std::string& file, const ProgramRequest& request) {
    std::string name = base_name(file), tail = command_tail(request.arguments);
    // DOS EXEC takes no more; DOSBox's shell would cut the rest off unseen.
    if (tail.size() > DOS_TAIL_LIMIT) return failed(StartFailure::dos_tail_too_long);
    if (!fits_dos_shell(name + tail) || name.find(' ') != std::string::npos)
        return failed(StartFailure::dos_command_line);
    const DosEmulator& emulator = request.dos_emulator;
    if (emulator.program.empty()) return failed(StartFailure::no_emulator);
    std::string dosbox = system::absolute_file(emulator.program);

    system::RunFiles run;
    if (!run.make(emulator.run_files_name, folder_of(file)))
        return failed(StartFailure::no_run_files, std::strerror(errno));
    std::optional<std::string> player_config = player_config_file(emulator, dosbox, run);
    std::string config = dos_run_config(player_config ? file_text(*player_config) : "", emulator.settings);
    if (!run.write_config(config)) return failed(StartFailure::no_run_files, std::strerror(errno));
    return start_emulator(dosbox, dosbox_command(dosbox, player_config, run, name + tail));
}

}  // namespace exec
