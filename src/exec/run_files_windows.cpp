// SPDX-License-Identifier: GPL-2.0-or-later
// The run's temporary files on Windows: a folder under the user's
// temporary folder. Making a link needs rights there; a game folder whose
// path MOUNT cannot take goes by its short 8.3 name instead.
#include "exec/system.h"
#include "pc/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace exec::system {

namespace {

std::string with_slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string temporary_folder() {
    wchar_t path[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH) return "";
    return with_slashes(pc::utf8_text(std::wstring(path, length)));
}

// The 8.3 form of the path, or "" when the volume keeps none.
std::string short_path(const std::string& path) {
    std::wstring wide = pc::wide_text(path);
    DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    std::wstring brief(size, L'\0');
    DWORD length = size == 0 ? 0 : GetShortPathNameW(wide.c_str(), brief.data(), size);
    if (length == 0 || length >= size) return "";
    brief.resize(length);
    return with_slashes(pc::utf8_text(brief));
}

}  // namespace

bool plain_path(const std::string& path) {
    for (unsigned char c : path)
        if (!std::isalnum(c) && std::strchr("/._-:", c) == nullptr) return false;
    return true;
}

bool RunFiles::make(const std::string& name, const std::string& game_folder) {
    std::string temporary = temporary_folder();
    if (temporary.empty()) return errno = ENOENT, false;
    if (temporary.back() != '/') temporary += '/';
    // A name of the process and the moment; another is tried if it is taken.
    for (unsigned attempt = 0; path_.empty(); ++attempt) {
        std::string candidate = temporary + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount64() + attempt);
        if (CreateDirectoryW(pc::wide_text(candidate).c_str(), nullptr))
            path_ = candidate;
        else if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 100)
            return errno = EACCES, false;
    }
    drive_c_ = plain_path(game_folder) ? game_folder : short_path(game_folder);
    if (!drive_c_.empty() && plain_path(drive_c_)) return true;
    errno = ENAMETOOLONG;  // no name that MOUNT takes
    return false;
}

bool RunFiles::write_config(const std::string& text) {
    config_ = path_ + "/dosbox.conf";
    std::ofstream out(std::filesystem::path(pc::wide_text(config_)), std::ios::binary);
    return static_cast<bool>(out << text) && static_cast<bool>(out.flush());
}

RunFiles::~RunFiles() {
    if (path_.empty()) return;
    if (!config_.empty()) DeleteFileW(pc::wide_text(config_).c_str());
    RemoveDirectoryW(pc::wide_text(path_).c_str());
}

}  // namespace exec::system
