// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the Windows EXEC: the console's ending events (its window closed,
// a log-off, a shut-down) as an event the waits can wait on.
#pragma once

#include <windows.h>

namespace exec::system {

// Set once an ending event came during the EXEC; nullptr outside one.
HANDLE ending_event();

}  // namespace exec::system
