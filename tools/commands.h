// SPDX-License-Identifier: GPL-2.0-or-later
// The commands of brk2lnch-dat. Each prints its own messages and returns the
// exit code.
#pragma once

#include <string>

constexpr int EXIT_DONE = 0;
constexpr int EXIT_REFUSED = 1;  // nothing was written
constexpr int EXIT_MISUSE = 2;

int pack_command(const std::string& names_path, const std::string& picture_path, const std::string& output_path);
int unpack_command(const std::string& data_path, const std::string& directory);
int check_command(const std::string& data_path);
// A desktop entry that starts the launcher in `folder`, named `name` (the
// add-on's when empty), with the title picture as its icon.
int desktop_command(const std::string& folder, const std::string& name);
