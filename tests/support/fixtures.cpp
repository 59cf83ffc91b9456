// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/fixtures.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// Under /tmp whatever TMPDIR says: tests point TMPDIR at folders they
// watch. On Windows with '/', as the EXEC gives its paths there.
TempDir::TempDir() {
#ifdef _WIN32
    std::filesystem::path base = std::filesystem::temp_directory_path();
#else
    std::filesystem::path base = "/tmp";
#endif
    std::random_device random;
    for (;;) {
        std::filesystem::path candidate = base / ("brk2lnch-test-" + std::to_string(random()));
        // False means that the name is taken, and the loop draws another number; other errors
        // throw and so end it.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.generic_string();
            return;
        }
    }
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string standard_name_lines() {
    std::string lines;
    for (int k = 1; k <= 31; ++k) lines += "Level " + std::to_string(k) + "\r\n";
    return lines;
}

std::string build_data_file(const DataFileParts& parts) {
    std::string file = parts.magic;
    // 9 is the 7 bytes of the default magic plus the 2 of the offset. With the standard names, 9
    // lines of 9 bytes and 22 of 10 make 301, so the offset is 310.
    int offset = parts.section_offset >= 0 ? parts.section_offset
                                           : static_cast<int>(9 + parts.name_lines.size() + parts.between.size());
    // Kept apart from offset, so that a test can make the header disagree with the real place.
    int field = parts.offset_field >= 0 ? parts.offset_field : offset;
    // Low byte first: 310 is 0x0136 and is stored as 0x36, 0x01.
    file += static_cast<char>(field & 0xFF);
    file += static_cast<char>((field >> 8) & 0xFF);
    file += parts.name_lines + parts.between;
    // Fills a gap up to the offset with zeros, or cuts the names short when the offset lies inside
    // them.
    file.resize(static_cast<size_t>(offset), '\0');
    file += std::string(10, 'x');
    if (parts.palette.empty()) {
        for (int i = 0; i < 768; ++i) file += static_cast<char>(i % 256);
    } else {
        file += parts.palette;
    }
    file += std::string(8, 'y');
    file += static_cast<char>(parts.picture_size & 0xFF);
    file += static_cast<char>((parts.picture_size >> 8) & 0xFF);
    // A picture that is given goes in whole, whatever picture_size says.
    if (parts.picture.empty()) {
        for (int i = 0; i < parts.picture_size; ++i) file += static_cast<char>(i * 7 % 256);
    } else {
        file += parts.picture;
    }
    return file;
}

void write_standard_data_file(const std::string& directory) {
    DataFileParts parts;
    parts.name_lines = standard_name_lines();
    write_file(directory + "/brk2lnch.dat", build_data_file(parts));
}
