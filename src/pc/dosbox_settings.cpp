// The settings of a DOSBox run: the player's own configuration, found as
// DOSBox finds it, and the few settings the run adds for DOOM.
#include "pc/dos_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <optional>
#include <sstream>

extern char** environ;

namespace pc {

namespace {

// What DOOM wants of DOSBox, with the value DOSBox itself has (and writes
// into the configuration it makes on its first start).
struct RunSetting {
    const char* section;
    const char* key;
    const char* value;
    const char* dosbox_default;
};

constexpr RunSetting RUN_SETTINGS[] = {
    // "auto" holds real-mode code, the DOS extender's start among it, to 3000
    // cycles; DOOM wants all the host has from its first instruction.
    {"cpu", "cycles", "max", "auto"},
    // DOOM's 320x200 was drawn for a 4:3 screen, not for square pixels.
    {"render", "aspect", "true", "false"},
};

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The value the configuration gives `key` in `section` (the last one, as
// DOSBox reads on), names compared ignoring case as DOSBox does.
std::optional<std::string> configured_value(const std::string& config, const char* section, const char* key) {
    std::istringstream lines(config);
    std::string current;
    std::optional<std::string> value;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == '%') continue;
        size_t equals = line.find('=');
        if (line[0] == '[') {
            current = trimmed(line.substr(1, line.find(']') - 1));
        } else if (equals != std::string::npos && strcasecmp(current.c_str(), section) == 0 &&
                   strcasecmp(trimmed(line.substr(0, equals)).c_str(), key) == 0) {
            value = trimmed(line.substr(equals + 1));
        }
    }
    return value;
}

bool regular_file(const std::string& file) {
    struct stat info;
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Standard output of `dosbox -printconf`, which names the user configuration
// file whatever the build's version; nothing on the terminal.
std::string printed_config_name(const std::string& dosbox) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // "-c exit" ends a build that does not know -printconf instead of leaving it waiting.
    const char* argv[] = {dosbox.c_str(), "-printconf", "-c", "exit", nullptr};
    pid_t child = 0;
    int error = posix_spawn(&child, dosbox.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string output;
    char block[512];
    for (ssize_t n; error == 0 && ((n = read(pipe_ends[0], block, sizeof block)) > 0 || (n < 0 && errno == EINTR));)
        if (n > 0) output.append(block, static_cast<size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    while (error == 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return trimmed(output);
}

}  // namespace

std::optional<std::string> player_dosbox_config(const std::string& dosbox, const std::string& folder) {
    // Started in the folder with no -conf, DOSBox reads a dosbox.conf there
    // and else the player's own; started with -conf it reads neither.
    std::string local = folder + "/dosbox.conf";
    if (regular_file(local)) return local;
    std::string own = printed_config_name(dosbox);
    if (own.find('\n') == std::string::npos && !own.empty() && regular_file(own)) return own;
    return std::nullopt;
}

std::string dos_run_config(const std::string& player_config) {
    std::string config = "# One run's settings; the player's configuration was read before this.\n";
    for (const RunSetting& setting : RUN_SETTINGS) {
        std::optional<std::string> player = configured_value(player_config, setting.section, setting.key);
        if (player && strcasecmp(player->c_str(), setting.dosbox_default) != 0) continue;
        config += std::string("[") + setting.section + "]\n" + setting.key + "=" + setting.value + "\n";
    }
    return config;
}

}  // namespace pc
