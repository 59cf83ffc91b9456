#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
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

}  // namespace

std::string write_file_whole(const std::string& given_path, const std::string& bytes) {
    std::string problem;
    std::string path = write_target(given_path, problem);
    if (!problem.empty()) return problem;
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = mkstemp(temporary.data());
    if (fd < 0) return "cannot write " + given_path + ": " + std::strerror(errno);
    mode_t mask = umask(0);  // mkstemp makes 0600; a data file is as readable as any other
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    bool written = write_all(fd, bytes) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.data(), path.c_str()) == 0) return "";
    if (written) error = errno;
    unlink(temporary.data());
    return "cannot write " + given_path + ": " + std::strerror(error);
}

std::string read_whole_file(const std::string& path, std::string& problem) {
    problem.clear();
    std::ifstream in(path, std::ios::binary);
    struct stat info;
    if (!in || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        problem = "cannot read " + path + ": " + std::strerror(in ? EISDIR : errno);
        return "";
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
