// SPDX-License-Identifier: GPL-2.0-or-later
// Which DOS-headed files a POSIX system runs itself: none.
#include "exec/system.h"

namespace exec::system {

bool runs_itself(const std::string& /*file*/) { return false; }

}  // namespace exec::system
