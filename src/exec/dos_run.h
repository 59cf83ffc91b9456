// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the EXEC: the two ways a program file runs.
#pragma once

#include "exec/exec.h"

namespace exec {

// `file` (absolute) as the system runs it.
ProgramStart start_native(const std::string& file, const std::vector<std::string>& arguments);

// The DOS program `file` (absolute) under the request's emulator, its folder
// mounted as drive C:.
ProgramStart start_dos(const std::string& file, const ProgramRequest& request);

}  // namespace exec
