// SPDX-License-Identifier: GPL-2.0-or-later
// The run's temporary files on a POSIX system: a folder under TMPDIR, a
// symbolic link when the game folder needs one.
#include "exec/system.h"
#include "pc/dos_open.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>

namespace exec::system {

bool plain_path(const std::string& path) {
    if (path.size() > PLAIN_PATH_LIMIT) return false;
    for (unsigned char c : path)
        if (!std::isalnum(c) && std::strchr("/._-", c) == nullptr) return false;
    return true;
}

bool RunFiles::make(const std::string& name, const std::string& game_folder) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string temporary = tmpdir != nullptr ? tmpdir : "";
    // The longest path of the run's that the emulator reads must be plain.
    if (temporary.empty() || !plain_path(temporary + "/" + name + "-XXXXXX/game/dosbox.conf")) temporary = "/tmp";
    std::string pattern = temporary + "/" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    path_ = pattern;
    drive_c_ = game_folder;
    if (plain_path(game_folder)) return true;
    link_ = path_ + "/game";
    if (symlink(game_folder.c_str(), link_.c_str()) != 0) return false;
    drive_c_ = link_;
    return true;
}

bool RunFiles::write_config(const std::string& text) {
    pc::FileSizeLimitIsAnError file_limit;  // "File too large" as the reason, not the launcher's end
    config_ = path_ + "/dosbox.conf";
    std::ofstream out(config_, std::ios::binary);
    return static_cast<bool>(out << text) && static_cast<bool>(out.flush());
}

RunFiles::~RunFiles() {
    if (path_.empty()) return;
    if (!config_.empty()) unlink(config_.c_str());
    if (!link_.empty()) unlink(link_.c_str());
    rmdir(path_.c_str());
}

}  // namespace exec::system
