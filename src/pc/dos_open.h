// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a file as DOS's open (INT 21h, AH=3Dh) did for the launcher:
// binary, only a regular file, and for an update with the others denied
// writing while it is open. One implementation per system
// (dos_open_*.cpp); the callers' byte rules are the same on all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

enum class FileUse { read, update };

struct OpenedFile {
    std::FILE* stream = nullptr;  // binary; nullptr when not opened
    bool not_regular = false;     // it is there but not a regular file; otherwise errno says why
    long long length = 0;
};

// Never waits: a FIFO or a device is refused, not opened. An update neither
// creates nor truncates; while it is open no one else may write the file
// (where the system can enforce that: Windows).
OpenedFile open_regular_file(const std::string& name, FileUse use);

// A second hold on an open stream's file that outlives its fclose, so that
// an update that failed can cut the file back to its old length after.
class FileHold {
public:
    explicit FileHold(std::FILE* stream);
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    ~FileHold();
    // False when the system would not.
    bool cut_to(long long length);

private:
    intptr_t handle_ = -1;
};

// A file size limit (ulimit -f) would end the program half way through a
// write with SIGXFSZ, the file cut and the screen left as it was. While one
// of these lives, such a write fails with EFBIG instead, as on a full disk,
// and the caller's undo applies. Put back after, so that a program started
// later gets what the launcher got.
class FileSizeLimitIsAnError {
public:
    FileSizeLimitIsAnError();
    ~FileSizeLimitIsAnError();
    FileSizeLimitIsAnError(const FileSizeLimitIsAnError&) = delete;
    FileSizeLimitIsAnError& operator=(const FileSizeLimitIsAnError&) = delete;

private:
    bool was_ignored_ = false;
    bool changed_ = false;
};

}  // namespace pc
