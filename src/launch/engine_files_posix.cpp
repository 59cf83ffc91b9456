// SPDX-License-Identifier: GPL-2.0-or-later
// The engine work's files on a POSIX system.
#include "launch/engine_files.h"
#include "launch/program_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// One write() may take only part of the text (on a nearly full disk, say), so the loop goes on
// from the bytes already taken. A call broken off by a signal is repeated, and a call that takes
// nothing counts as failure.
bool write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Where a link that points at nothing yet would have its file: followed
// link by link (a relative one from its own folder), so that the file made
// is the one it names and the link stays. `path` itself when not a link.
std::string link_target(std::string path) {
    char target[4096];
    // The bound ends the walk when links point at each other in a ring.
    for (int links = 0; links < 40; ++links) {
        // readlink fails both on a plain file and on a name where nothing is, and either one ends
        // the walk. It writes no closing zero, so the length comes from n.
        ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0) break;
        std::string next(target, static_cast<size_t>(n));
        // A relative link counts from the folder the link is in: "/a/game.cfg" pointing at
        // "../b/x.cfg" becomes "/a/../b/x.cfg". For a path without '/', rfind gives npos, npos + 1
        // is 0, and the folder part is empty.
        path = next[0] == '/' ? next : path.substr(0, path.rfind('/') + 1) + next;
    }
    return path;
}

}  // namespace

std::string current_folder() {
    char* folder = getcwd(nullptr, 0);
    if (folder == nullptr) return "";
    std::string path = folder;
    std::free(folder);
    return path;
}

bool absolute_path(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool names_a_path(const std::string& name) { return name.find('/') != std::string::npos; }

std::string program_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

char folder_list_separator() { return ':'; }

// Debian's engines are in /usr/games, often not on the PATH.
std::vector<std::string> system_engine_folders() { return {"/usr/games"}; }

// The player's own first, where the engines look for it too.
std::vector<std::string> system_iwad_folders() {
    std::vector<std::string> folders;
    std::string data = environment("XDG_DATA_HOME"), home = environment("HOME");
    // A relative XDG_DATA_HOME is passed over as if unset, and HOME takes its place.
    if (absolute_path(data))
        folders.push_back(data + "/games/doom");
    else if (absolute_path(home))
        folders.push_back(home + "/.local/share/games/doom");
    folders.insert(folders.end(), {"/usr/share/games/doom", "/usr/local/share/games/doom"});
    return folders;
}

std::string state_home(std::string& no_place) {
    std::string state = environment("XDG_STATE_HOME");
    if (absolute_path(state)) return state;
    std::string home = environment("HOME");
    if (absolute_path(home)) return home + "/.local/state";
    no_place = "no folder for it (no HOME)";
    return "";
}

std::string make_folders(const std::string& path) {
    // The search starts at 1 to skip the root's slash. "/home/me/x" gives "/home", "/home/me" and,
    // once no slash is left, the whole path. Folders that exist answer EEXIST and are passed.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
        if (slash == std::string::npos) return "";
    }
}

bool config_stays_here(const std::string& file) {
    struct stat info;
    // lstat looks at the link itself, so a link whose target does not exist yet still keeps the
    // config here.
    return lstat(file.c_str(), &info) == 0 || access(".", W_OK) == 0;
}

ConfigRead read_config_file(const std::string& path, std::string& text, std::string& why) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here. A link to nothing
    // gives ENOENT and so counts as missing; replace_file then makes the file the link names.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return ConfigRead::missing;
    if (fd < 0) {
        why = errno == EISDIR ? "not a regular file" : std::strerror(errno);
        return ConfigRead::refused;
    }
    struct stat info;
    // Asked of the open descriptor, not the path, so the file checked is the one read.
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    text.clear();
    char block[4096];
    for (ssize_t n; regular && (n = read(fd, block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
    close(fd);
    if (regular) return ConfigRead::read;
    why = "not a regular file";
    return ConfigRead::refused;
}

std::string replace_file(const std::string& path, const std::string& text, bool exists) {
    std::string target = link_target(path);
    struct stat old;
    if (exists) {
        // rename() would replace a link itself, so the real file behind it becomes the target.
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
        // rename() needs write permission on the folder only; without this check a read-only
        // config would be replaced all the same.
        if (access(target.c_str(), W_OK) != 0) return std::strerror(errno);
        if (stat(target.c_str(), &old) != 0) return std::strerror(errno);
    }
    size_t slash = target.rfind('/');
    // In the target's own folder, because rename() cannot cross file systems.
    std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    // The mask can be read only by setting it, so it is put back at once. mkostemp makes the file
    // 0600; a new config gets the usual mode instead, 0644 under a mask of 022.
    mode_t mask = umask(0);
    umask(mask);
    bool written = fchmod(fd, exists ? old.st_mode & 07777 : 0666 & ~mask) == 0;
    if (exists && fchown(fd, old.st_uid, old.st_gid) != 0) {}  // another's file stays another's where we may
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    written = written && write_all(fd, text) && fsync(fd) == 0;
    int error = written ? 0 : errno != 0 ? errno : EIO;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) unlink(temp.c_str());
    return error != 0 ? std::strerror(error) : "";
}
