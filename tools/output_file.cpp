#include "output_file.h"

#include <fcntl.h>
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

}  // namespace

std::string write_file_whole(const std::string& path, const std::string& bytes) {
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = mkstemp(temporary.data());
    if (fd < 0) return "cannot write " + path + ": " + std::strerror(errno);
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
    return "cannot write " + path + ": " + std::strerror(error);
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
