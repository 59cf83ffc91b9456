// SPDX-License-Identifier: GPL-2.0-or-later
// DOS-style file names over a POSIX directory, which tells cases apart.
#include "pc/dos_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

namespace pc {

std::vector<std::string> dos_file_matches(const std::string& name) {
    struct stat info;
    if (lstat(name.c_str(), &info) == 0) return {name};
    DIR* directory = opendir(".");
    if (directory == nullptr) return {};
    std::vector<std::string> matches;
    while (dirent* entry = readdir(directory))
        if (strcasecmp(entry->d_name, name.c_str()) == 0) matches.push_back(entry->d_name);
    closedir(directory);
    std::sort(matches.begin(), matches.end());
    return matches;
}

}  // namespace pc
