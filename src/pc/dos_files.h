// SPDX-License-Identifier: GPL-2.0-or-later
// Files as DOS finds them: names compared ignoring case, as its file system
// did, on a file system that tells cases apart.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Find a file of the current directory as DOS would: its exact name first,
// otherwise the one entry whose name matches ignoring case. Returns the name
// to open, or the name as given when nothing matches.
std::string dos_file_name(const std::string& name);
// Every name dos_file_name could choose from: the exact name alone when it
// exists, otherwise each entry that matches ignoring case, sorted; more than
// one means the name is ambiguous.
std::vector<std::string> dos_file_matches(const std::string& name);

}  // namespace pc
