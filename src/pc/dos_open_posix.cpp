// SPDX-License-Identifier: GPL-2.0-or-later
// The open on a POSIX system: without blocking, then looked at. Another
// writer cannot be kept out; the launcher only writes in place.
#include "pc/dos_open.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

OpenedFile open_regular_file(const std::string& name, FileUse use) {
    OpenedFile opened;
    int flags = (use == FileUse::read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(name.c_str(), flags);
    if (fd < 0) {
        opened.not_regular = errno == EISDIR;
        return opened;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        opened.not_regular = true;
        close(fd);
        return opened;
    }
    opened.length = info.st_size;
    opened.stream = fdopen(fd, use == FileUse::read ? "rb" : "rb+");
    if (opened.stream == nullptr) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return opened;
}

FileHold::FileHold(std::FILE* stream) : handle_(fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0)) {}

FileHold::~FileHold() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool FileHold::cut_to(long long length) {
    return handle_ >= 0 && ftruncate(static_cast<int>(handle_), static_cast<off_t>(length)) == 0;
}

namespace {
// What SIGXFSZ did before the outermost FileSizeLimitIsAnError, put back by it.
struct sigaction saved_file_limit_action;
}  // namespace

FileSizeLimitIsAnError::FileSizeLimitIsAnError() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before {};
    changed_ = sigaction(SIGXFSZ, &ignore, &before) == 0;
    was_ignored_ = before.sa_handler == SIG_IGN;
    if (changed_ && !was_ignored_) saved_file_limit_action = before;
}

FileSizeLimitIsAnError::~FileSizeLimitIsAnError() {
    if (changed_ && !was_ignored_) sigaction(SIGXFSZ, &saved_file_limit_action, nullptr);
}

}  // namespace pc
