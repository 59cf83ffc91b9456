// SPDX-License-Identifier: GPL-2.0-or-later
// Files that tests build byte by byte: data files, game folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under the system's temporary one (/tmp), removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// The parts of a launcher data file; build_data_file lays them out.
struct DataFileParts {
    std::string magic = "BrkWAD:";
    std::string name_lines = {};  // the 31 lines, with their line ends
    int section_offset = -1;      // where the sections are; -1: right after the names
    int offset_field = -1;        // the offset the header says; -1: section_offset
    std::string between = {};     // bytes between the names and the sections
    std::string palette = {};     // 768 bytes; empty: a test palette
    int picture_size = 16800;
    std::string picture = {};  // empty: picture_size test pixels
};

// "Level k" names, each ended by CR LF.
std::string standard_name_lines();
std::string build_data_file(const DataFileParts& parts);
// A good data file with standard names in `directory`.
void write_standard_data_file(const std::string& directory);
