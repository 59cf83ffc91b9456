// SPDX-License-Identifier: GPL-2.0-or-later
// A Windows program gets one command line, not a list of words; the C
// runtime's start-up code splits it again. The list is joined by the rules
// of that split (CommandLineToArgvW and the C runtime agree on them), so
// that each word comes back as it was given. Plain text, for every system:
// the tests check it on Linux too.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace exec {

// The command line whose split gives back `arguments`; nothing when that
// cannot be: arguments[0], the program's name, is split by a simpler rule
// that can take no double quote.
std::optional<std::string> windows_command_line(const std::vector<std::string>& arguments);

}  // namespace exec
