// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's config for this game folder: where it lives, how it is made
// from DEFAULT.CFG, and the four values written into it by name before each
// Run. The engine rewrites the whole file on exit in an order of its own, so
// nothing here counts lines.
#include "launch/engines.h"

#include "console/console.h"
#include "pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string current_folder() {
    char* folder = getcwd(nullptr, 0);
    if (folder == nullptr) return "";
    std::string path = folder;
    std::free(folder);
    return path;
}

// The game folder's own name and a hash of its whole path: readable, and
// two folders of one name stay apart.
std::string folder_id(const std::string& folder) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder) hash = (hash ^ c) * 1099511628211ull;
    std::string name = folder.substr(folder.rfind('/') + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
    char id[24];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
    return (name.empty() || name[0] == '.' ? "" : name + "-") + id;
}

// Each missing folder of `path` made, for the player alone.
int make_folders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) return 0;
    }
}

// XDG_STATE_HOME/brk2lnch/<folder id>, made when missing; empty, with the
// reason, when it cannot be.
std::string state_folder(const std::string& game_folder, std::string& no_place) {
    std::string state = environment("XDG_STATE_HOME");
    if (state.empty() || state[0] != '/') {
        std::string home = environment("HOME");
        if (home.empty() || home[0] != '/') {
            no_place = "no folder for it (no HOME)";
            return "";
        }
        state = home + "/.local/state";
    }
    std::string folder = state + "/brk2lnch/" + folder_id(game_folder);
    if (int error = make_folders(folder)) no_place = std::strerror(error);
    return folder;
}

// What the main config starts from: DEFAULT.CFG (a regular file, read
// without blocking), whole or only the keys the engine shares with it.
std::string config_start(const Engine& engine) {
    std::vector<std::string> matches = pc::dos_file_matches("DEFAULT.CFG");
    if (matches.size() != 1) return "";
    int fd = open(matches[0].c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    if (fd < 0) return "";
    std::string text;
    char block[4096];
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
    close(fd);
    if (engine.takes_whole_default_cfg) return text;
    std::string shared;
    for (size_t start = 0, end; start < text.size(); start = end) {
        end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        std::string key = line.substr(0, line.find_first_of(" \t\r\n"));
        for (const char* wanted : engine.keys_from_default_cfg)
            if (key == wanted) shared += line;
    }
    return shared;
}

bool write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// `text` in place of the file at `path` (through a link to where it points),
// all at once: a new file beside it, renamed over it, so that a full disk
// or a crash leaves the old one whole. `old`: the file's own, kept.
std::string replace_file(const std::string& path, const std::string& text, const struct stat* old) {
    std::string target = path;
    if (old != nullptr) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        if (access(target.c_str(), W_OK) != 0) return std::strerror(errno);
    }
    size_t slash = target.rfind('/');
    std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    mode_t mask = umask(0);
    umask(mask);
    bool written = fchmod(fd, old != nullptr ? old->st_mode & 07777 : 0666 & ~mask) == 0;
    if (old != nullptr && fchown(fd, old->st_uid, old->st_gid) != 0) {}  // another's file stays another's where we may
    written = written && write_all(fd, text) && fsync(fd) == 0;
    int error = written ? 0 : errno != 0 ? errno : EIO;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) unlink(temp.c_str());
    return error != 0 ? std::strerror(error) : "";
}

// The file made from `start` when missing, then `values` written into it;
// only a regular file, opened without blocking. Empty, or why not.
std::string update_config_file(const std::string& path, const Values& values, const std::string& start) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return errno == EISDIR ? "not a regular file" : std::strerror(errno);
    struct stat info;
    std::string text = start;
    if (fd >= 0) {
        bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        text.clear();
        char block[4096];
        for (ssize_t n; regular && (n = read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
        close(fd);
        if (!regular) return "not a regular file";
    }
    std::string updated = with_config_values(text, values);
    if (fd >= 0 && updated == text) return "";
    return replace_file(path, updated, fd >= 0 ? &info : nullptr);
}

void report_not_saved(const std::string& path, const std::string& reason) {
    console_printf("%s not saved: %s\r\n", path.substr(path.rfind('/') + 1).c_str(), reason.c_str());
}

// One line of a config with the value of its key, when `values` has it.
std::string with_line_value(const std::string& line, const Values& values, std::vector<bool>& found) {
    size_t key_start = line.find_first_not_of(" \t");
    if (key_start == std::string::npos) return line;
    size_t key_end = std::min(line.find_first_of(" \t\r\n", key_start), line.size());
    std::string key = line.substr(key_start, key_end - key_start);
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].first != key) continue;
        found[i] = true;
        size_t value_start = std::min(line.find_first_not_of(" \t", key_end), line.size());
        if (value_start == line.size() || line[value_start] == '\r' || line[value_start] == '\n')
            return line.substr(0, key_end) + " " + values[i].second + line.substr(key_end);
        size_t value_end = std::min(line.find_first_of(" \t\r\n", value_start), line.size());
        return line.substr(0, value_start) + values[i].second + line.substr(value_end);
    }
    return line;
}

}  // namespace

std::string with_config_values(const std::string& text, const Values& values) {
    std::vector<bool> found(values.size());
    std::string updated;
    for (size_t start = 0, end; start < text.size(); start = end) {
        end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        updated += with_line_value(text.substr(start, end - start), values, found);
    }
    // Lines added as the file's first line ends; LF, as the engines write, in an empty file.
    size_t first_end = text.find('\n');
    const char* line_end =
        first_end != std::string::npos && first_end > 0 && text[first_end - 1] == '\r' ? "\r\n" : "\n";
    for (size_t i = 0; i < values.size(); ++i) {
        if (found[i]) continue;
        if (!updated.empty() && updated.back() != '\n') updated += line_end;
        updated += values[i].first + " " + values[i].second + line_end;
    }
    return updated;
}

EngineConfigFiles engine_config_files(const Engine& engine) {
    std::string main = std::string("brk2lnch-") + engine.name + ".cfg";
    std::string extra = engine.extra_config ? std::string("brk2lnch-") + engine.name + "-extra.cfg" : "";
    EngineConfigFiles files;
    std::string folder = current_folder();
    struct stat info;
    bool beside = lstat(main.c_str(), &info) == 0 || access(".", W_OK) == 0;
    if (!beside) folder = state_folder(folder, files.no_place);
    files.main = folder + "/" + main;
    if (!extra.empty()) files.extra = folder + "/" + extra;
    return files;
}

void write_engine_config(const Engine& engine, const EngineConfigFiles& files) {
    if (engine.extra_config) {
        std::string why = update_config_file(files.extra, {}, engine.extra_config_start);
        if (!why.empty()) report_not_saved(files.extra, why);
    }
    std::string why = update_config_file(files.main, engine_settings(engine), config_start(engine));
    if (!why.empty()) report_not_saved(files.main, why);
}
