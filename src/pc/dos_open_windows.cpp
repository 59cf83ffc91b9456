// SPDX-License-Identifier: GPL-2.0-or-later
// The open on Windows: CreateFileW, looked at, then a C stream in binary
// mode (without it the C runtime would turn CR LF into LF). An update shares
// the file for reading only, so no one else writes it meanwhile.
#include "pc/dos_open.h"
#include "pc/wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

namespace pc {

namespace {

int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    default: return EIO;
    }
}

HANDLE open_handle(const std::wstring& name, FileUse use) {
    DWORD access = use == FileUse::read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    DWORD sharing = use == FileUse::read ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : FILE_SHARE_READ;
    return CreateFileW(name.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

OpenedFile open_regular_file(const std::string& name, FileUse use) {
    OpenedFile opened;
    std::wstring wide = wide_text(name);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        opened.not_regular = true;
        return opened;
    }
    HANDLE handle = open_handle(wide, use);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of(GetLastError());
        return opened;
    }
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        opened.not_regular = true;
        CloseHandle(handle);
        return opened;
    }
    opened.length = size.QuadPart;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | (use == FileUse::read ? _O_RDONLY : 0));
    opened.stream = fd < 0 ? nullptr : _fdopen(fd, use == FileUse::read ? "rb" : "rb+");
    if (fd < 0) CloseHandle(handle);
    if (fd >= 0 && opened.stream == nullptr) _close(fd);
    return opened;
}

FileHold::FileHold(std::FILE* stream) {
    HANDLE own = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    HANDLE copy = nullptr;
    if (own != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        handle_ = reinterpret_cast<intptr_t>(copy);
}

FileHold::~FileHold() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool FileHold::cut_to(long long length) {
    if (handle_ == -1) return false;
    HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER at{};
    at.QuadPart = length;
    return SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

// Windows has no file size signal: a write past a limit simply fails.
FileSizeLimitIsAnError::FileSizeLimitIsAnError() {}
FileSizeLimitIsAnError::~FileSizeLimitIsAnError() {}

}  // namespace pc
