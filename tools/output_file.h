// Files the tool writes: complete or not at all.
#pragma once

#include <string>

// Writes `bytes` to a temporary file beside `path` and renames it into
// place, so that a failed run never leaves a half-written file. A symbolic
// link is written through (its target replaced); anything else that is not
// a regular file is refused. Returns "" or what went wrong.
std::string write_file_whole(const std::string& path, const std::string& bytes);

// Reads a whole file; "" into `problem` on success.
std::string read_whole_file(const std::string& path, std::string& problem);
