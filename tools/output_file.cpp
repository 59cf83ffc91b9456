// SPDX-License-Identifier: GPL-2.0-or-later
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Where the bytes go: a symbolic link's target, followed link by link, so
// that the temporary file is made, and renamed, in the target's own folder.
// "" into `problem` unless that is a regular file or nothing yet.
std::string write_target(const std::string& path, std::string& problem) {
    std::string target = path;
    for (int links = 0; links < 40; ++links) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0) return target;  // a new file
        if (S_ISREG(info.st_mode)) return target;
        if (!S_ISLNK(info.st_mode)) {
            problem = "cannot write " + path + ": it is " + kind_of(info.st_mode) + "; only a regular file is replaced";
            return "";
        }
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        ssize_t length = readlink(target.c_str(), link.data(), link.size() - 1);
        if (length <= 0) {  // the link changed meanwhile
            problem = "cannot write " + path + ": " + std::strerror(length < 0 ? errno : ENOENT);
            return "";
        }
        std::string next(link.data(), static_cast<size_t>(length));
        size_t slash = target.rfind('/');
        target = next.front() == '/' || slash == std::string::npos ? next : target.substr(0, slash + 1) + next;
    }
    problem = "cannot write " + path + ": " + std::strerror(ELOOP);
    return "";
}

// At most `limit` bytes of an open file; a file that grows meanwhile is
// cut there.
std::string read_up_to(int fd, size_t limit, std::string& problem, const std::string& path) {
    std::string bytes;
    char block[65536];
    while (bytes.size() < limit) {
        ssize_t got = read(fd, block, std::min(sizeof block, limit - bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) problem = "cannot read " + path + ": " + std::strerror(errno);
        if (got <= 0) break;
        bytes.append(block, static_cast<size_t>(got));
    }
    return bytes;
}

// A temporary file beside `path`, its name cut to fit a folder's longest
// name: NAME.tmp-XXXXXX, NAME shortened when it is long.
int make_temporary(const std::string& path, std::string& temporary) {
    constexpr size_t SUFFIX = sizeof ".tmp-XXXXXX" - 1;
    size_t name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    size_t name_length = std::min(path.size() - name_start, static_cast<size_t>(NAME_MAX) - SUFFIX);
    std::string pattern = path.substr(0, name_start + name_length) + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    temporary = name.data();
    return fd;
}

// mkstemp makes 0600: a file replaced keeps its own mode, a new one is as
// readable as any other.
void set_mode(int fd, const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        fchmod(fd, info.st_mode & 07777);
        return;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// A name no folder takes: its temporary file's name would be cut to fit,
// and the rename into place would fail after all the work.
bool name_too_long(const std::string& path) {
    size_t slash = path.rfind('/');
    return path.size() - (slash == std::string::npos ? 0 : slash + 1) > NAME_MAX;
}

std::string name_problem(const std::string& path) {
    return "cannot write " + path + ": " + std::strerror(ENAMETOOLONG);
}

struct Staged {
    std::string given_path, path, temporary;
};

// Writes the bytes to a temporary file beside the target. "" or the problem.
std::string stage(const FileToWrite& file, Staged& staged) {
    std::string problem;
    staged.given_path = file.first;
    staged.path = write_target(file.first, problem);
    if (!problem.empty()) return problem;
    if (name_too_long(staged.path)) return name_problem(file.first);  // a link to a long name
    int fd = make_temporary(staged.path, staged.temporary);
    if (fd < 0) {
        staged.temporary.clear();
        return "cannot write " + file.first + ": " + std::strerror(errno);
    }
    set_mode(fd, staged.path);
    bool written = write_all(fd, file.second) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    return written ? "" : "cannot write " + file.first + ": " + std::strerror(error);
}

std::string kind_problem(const std::string& path, mode_t mode) {
    return "cannot read " + path + ": it is " + kind_of(mode) + "; only a regular file is read";
}

}  // namespace

std::string write_files_whole(const std::vector<FileToWrite>& files) {
    for (const FileToWrite& file : files)
        if (name_too_long(file.first)) return name_problem(file.first);
    std::vector<Staged> staged(files.size());
    std::string problem;
    for (size_t i = 0; i < files.size() && problem.empty(); ++i) problem = stage(files[i], staged[i]);
    // A temporary file not renamed into place, or whose rename failed, goes.
    for (Staged& file : staged) {
        if (file.temporary.empty()) continue;
        bool renamed = problem.empty() && rename(file.temporary.c_str(), file.path.c_str()) == 0;
        if (problem.empty() && !renamed) problem = "cannot write " + file.given_path + ": " + std::strerror(errno);
        if (!renamed) unlink(file.temporary.c_str());
    }
    return problem;
}

std::string write_file_whole(const std::string& path, const std::string& bytes) {
    return write_files_whole({{path, bytes}});
}

std::string read_input_file(const std::string& path, size_t limit, Beyond beyond, std::string& problem) {
    problem.clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return "";
    }
    size_t size = static_cast<size_t>(info.st_size);
    if (!S_ISREG(info.st_mode))
        problem = kind_problem(path, info.st_mode);
    else if (size > limit && beyond == Beyond::refuse)
        problem = path + " is " + std::to_string(size) + " bytes; at most " + std::to_string(limit) + " are read";
    std::string bytes;
    if (problem.empty()) bytes = read_up_to(fd, limit, problem, path);
    close(fd);
    return bytes;
}
