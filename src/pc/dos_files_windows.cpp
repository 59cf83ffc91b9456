// SPDX-License-Identifier: GPL-2.0-or-later
// DOS-style file names on Windows. Its file systems ignore case already, so
// the exact name nearly always hits; a folder set to tell cases apart (or a
// wine prefix on one that does) is searched as DOS would have matched.
#include "pc/dos_files.h"
#include "pc/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace pc {

namespace {

// Ignoring case as the file system itself does: by the system's upper-case
// table, one UTF-16 unit at a time.
bool same_name_ignoring_case(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

std::vector<std::string> dos_file_matches(const std::string& name) {
    std::wstring wanted = wide_text(name);
    if (GetFileAttributesW(wanted.c_str()) != INVALID_FILE_ATTRIBUTES) return {name};
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileExW(L"*", FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return {};
    std::vector<std::string> matches;
    do {
        if (same_name_ignoring_case(entry.cFileName, wanted)) matches.push_back(utf8_text(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(matches.begin(), matches.end());
    return matches;
}

}  // namespace pc
