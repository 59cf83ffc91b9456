// A DOS program under DOSBox: finding DOSBox and a display for its window,
// the DOS command line, the folder as C: and the run's own settings.
#include "pc/dos_program.h"
#include "pc/pc.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace pc {

namespace {

// The fixed part of an MZ header: what DOS reads before it can load anything.
constexpr size_t DOS_HEADER_SIZE = 28;

std::string start_failure;

// The line the player sees above "error running ...!".
bool fail(const std::string& program, const std::string& why) {
    start_failure = program + " is a DOS program" + why;
    return false;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string folder_of(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool executable_file(const std::string& file) {
    struct stat info;
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
}

// DOSBox by the name BRK2LNCH_DOSBOX gives (a dosbox-x or dosbox-staging
// build, say), or "dosbox", along the PATH unless the name has a slash. A
// DOS program is never taken: run_program would hand it back here.
std::optional<std::string> find_dosbox(const std::string& name) {
    std::vector<std::string> candidates;
    if (name.find('/') != std::string::npos) {
        candidates.push_back(name);
    } else {
        std::istringstream path(environment("PATH"));
        // An empty or relative PATH entry ("", ".", "bin") would mean the
        // game folder or one in it: never look there.
        for (std::string folder; std::getline(path, folder, ':');)
            if (!folder.empty() && folder[0] == '/') candidates.push_back(folder + "/" + name);
    }
    for (const std::string& candidate : candidates)
        if (executable_file(candidate) && !is_dos_program(candidate)) return candidate;
    return std::nullopt;
}

// DOSBox opens a window through SDL: X11, Wayland, or a driver named outright.
bool display_for_window() {
    return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty() ||
           !environment("SDL_VIDEODRIVER").empty();
}

// What DOSBox's shell would take for something else: redirection, pipes and
// the batch variables of the AUTOEXEC.BAT that its commands run from.
bool fits_dos_shell(const std::string& word) {
    for (unsigned char c : word)
        if (c < 0x20 || c == 0x7F || std::strchr("<>|%", c) != nullptr) return false;
    return true;
}

// A path that DOSBox's MOUNT takes as it is.
bool plain_path(const std::string& path) {
    for (unsigned char c : path)
        if (!std::isalnum(c) && std::strchr("/._-", c) == nullptr) return false;
    return true;
}

// The command tail as DOS builds it: a blank before each word, up to the
// first empty word.
std::string command_tail(const std::vector<std::string>& arguments) {
    std::string tail;
    for (size_t i = 1; i < arguments.size() && !arguments[i].empty(); ++i) tail += " " + arguments[i];
    return tail;
}

// The run's own files, removed after it: its settings and, when the folder's
// path has characters MOUNT cannot take (blanks, quotes), a link of a plain
// name to the folder.
class RunFolder {
public:
    bool make(const std::string& game_folder) {
        std::string temporary = environment("TMPDIR");
        if (temporary.empty() || !plain_path(temporary)) temporary = "/tmp";
        std::string pattern = temporary + "/brk2lnch-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        path_ = pattern;
        drive_c_ = game_folder;
        if (plain_path(game_folder)) return true;
        link_ = path_ + "/game";
        if (symlink(game_folder.c_str(), link_.c_str()) != 0) return false;
        drive_c_ = link_;
        return true;
    }
    bool write_config(const std::string& text) {
        config_ = path_ + "/dosbox.conf";
        std::ofstream out(config_, std::ios::binary);
        return static_cast<bool>(out << text) && static_cast<bool>(out.flush());
    }
    ~RunFolder() {
        if (path_.empty()) return;
        if (!config_.empty()) unlink(config_.c_str());
        if (!link_.empty()) unlink(link_.c_str());
        rmdir(path_.c_str());
    }
    const std::string& drive_c() const { return drive_c_; }
    const std::string& config() const { return config_; }

private:
    std::string path_, link_, config_, drive_c_;
};

std::string file_text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The player's configuration first and the run's last, as DOSBox lets a later
// file win; the run's holds only what the player left alone. The player's
// AUTOEXEC section runs before these commands, so C: is made the folder anew.
std::vector<std::string> dosbox_command(const std::string& dosbox, const std::optional<std::string>& player_config,
                                        const RunFolder& run, const std::string& command_line) {
    std::vector<std::string> command = {dosbox};
    if (player_config) command.insert(command.end(), {"-conf", *player_config});
    command.insert(command.end(), {"-conf", run.config(), "-c", "mount -u c", "-c", "mount c " + run.drive_c(), "-c",
                                   "c:", "-c", command_line, "-c", "exit"});
    return command;
}

}  // namespace

bool is_dos_program(const std::string& file) {
    struct stat info;
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(file, std::ios::binary);
    char header[DOS_HEADER_SIZE];
    if (!in.read(header, sizeof header)) return false;
    return (header[0] == 'M' && header[1] == 'Z') || (header[0] == 'Z' && header[1] == 'M');
}

void clear_start_failure() { start_failure.clear(); }

std::string program_start_failure() { return start_failure; }

bool run_dos_program(const std::string& file, const std::vector<std::string>& arguments) {
    std::string program = base_name(arguments.empty() || arguments[0].empty() ? file : arguments[0]);
    std::string name = base_name(file), tail = command_tail(arguments);
    // DOS EXEC takes no more; DOSBox's shell would cut the rest off unseen.
    if (tail.size() > DOS_TAIL_LIMIT) return fail(program, ": its command line is over 126 characters");
    if (!fits_dos_shell(name + tail) || name.find(' ') != std::string::npos)
        return fail(program, ": DOS cannot take its command line");
    std::string named = environment("BRK2LNCH_DOSBOX");
    std::optional<std::string> dosbox = find_dosbox(named.empty() ? "dosbox" : named);
    if (!dosbox && named.empty()) return fail(program, " for DOSBox: no dosbox found (Debian package dosbox)");
    if (!dosbox) return fail(program, " for DOSBox: no program " + named + " (BRK2LNCH_DOSBOX)");
    if (!display_for_window()) return fail(program, " for DOSBox: no display for its window");

    std::string folder = folder_of(file);
    std::optional<std::string> player_config = player_dosbox_config(*dosbox, folder);
    RunFolder run;
    if (!run.make(folder) || !run.write_config(dos_run_config(player_config ? file_text(*player_config) : "")))
        return fail(program, std::string(" for DOSBox: no place for its settings: ") + std::strerror(errno));
    return run_program(*dosbox, dosbox_command(*dosbox, player_config, run, name + tail));
}

}  // namespace pc
