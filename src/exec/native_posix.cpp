// SPDX-License-Identifier: GPL-2.0-or-later
// Which DOS-headed files a POSIX system runs itself (none), and its names
// for the signals that end a program.
#include "exec/exec.h"
#include "exec/system.h"

#include <cstring>

namespace exec {

namespace system {

bool runs_itself(const std::string& /*file*/) { return false; }

}  // namespace system

std::string end_signal_name(int signal_number) { return strsignal(signal_number); }

}  // namespace exec
