// SPDX-License-Identifier: GPL-2.0-or-later
// Files the tool reads and writes: read only when regular and of a size the
// format allows, written complete or not at all.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Writes `bytes` to a temporary file beside `path` and renames it into
// place, so that a failed run never leaves a half-written file. A symbolic
// link is written through (its target replaced); anything else that is not
// a regular file is refused. A file replaced keeps its mode. Returns "" or
// what went wrong.
std::string write_file_whole(const std::string& path, const std::string& bytes);

// As write_file_whole for several files: each is written to its temporary
// file first, and only when all are is any renamed into place.
using FileToWrite = std::pair<std::string, std::string>;  // path, bytes
std::string write_files_whole(const std::vector<FileToWrite>& files);

// What to do with a file longer than the limit.
enum class Beyond {
    refuse,  // nothing of it is read
    ignore,  // its first `limit` bytes are read (a reader that stops there)
};

// Reads a whole regular file of at most `limit` bytes; a FIFO, a device or a
// directory is refused without waiting for it. "" into `problem` on success.
std::string read_input_file(const std::string& path, size_t limit, Beyond beyond, std::string& problem);
