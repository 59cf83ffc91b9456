// SPDX-License-Identifier: GPL-2.0-or-later
// DOS-style file names: the choice among the matches that each system's
// dos_files_*.cpp finds.
#include "pc/dos_files.h"

namespace pc {

std::string dos_file_name(const std::string& name) {
    std::vector<std::string> matches = dos_file_matches(name);
    return matches.size() == 1 ? matches.front() : name;
}

}  // namespace pc
