// SPDX-License-Identifier: GPL-2.0-or-later
// The demo's stand-in for DOOM II, the doom2.exe of the folder for a machine
// without a display or an engine: it shows the command line and the four settings the launcher writes into
// DEFAULT.CFG, as the game would read them, and ends on a key.
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The keys the launcher rewrites, with the lines DOOM II keeps them on.
struct Watched {
    const char* name;
    int line;
};
constexpr Watched WATCHED[] = {{"sfx_volume", 2}, {"music_volume", 3}, {"use_mouse", 15}, {"use_joystick", 19}};

std::vector<std::string> config_lines() {
    for (const char* name : {"DEFAULT.CFG", "default.cfg"}) {
        std::ifstream in(name, std::ios::binary);
        if (!in) continue;
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
    return {};
}

// The game reads a line as a name and a value, blanks between; a number's
// value is its first word.
void show_setting(const std::vector<std::string>& lines, const Watched& watched) {
    for (size_t i = 0; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string name, value;
        words >> name >> value;
        if (name != watched.name) continue;
        std::printf("  line %zu: %s %s%s\n", i + 1, name.c_str(), value.c_str(),
                    static_cast<int>(i + 1) == watched.line ? "" : "   (not on its usual line)");
        return;
    }
    std::printf("  %s: not found\n", watched.name);
}

// One key, taken as it is typed; input that came with it (the rest of an
// escape sequence) is dropped so that it does not reach the launcher.
void wait_for_key() {
    termios saved{};
    bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        raw.c_lflag &= ~(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    char key = 0;
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {}
    if (terminal) {
        usleep(50000);
        tcflush(STDIN_FILENO, TCIFLUSH);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("Brakmoor 2 stand-in game\n");
    std::printf("No DOOM II engine was started; this is what it would have been given.\n\n");
    std::string command_line = "doom2.exe";
    for (int i = 1; i < argc; ++i) command_line += std::string(" ") + argv[i];
    std::printf("Command line: %s\n\n", command_line.c_str());
    std::vector<std::string> lines = config_lines();
    if (lines.empty()) {
        std::printf("DEFAULT.CFG: not found\n");
    } else {
        std::printf("From DEFAULT.CFG:\n");
        for (const Watched& watched : WATCHED) show_setting(lines, watched);
    }
    std::printf("\nPress a key to return to the launcher.\n");
    std::fflush(stdout);
    wait_for_key();
    return 0;
}
