// SPDX-License-Identifier: GPL-2.0-or-later
// A host built as a module of its own (brk2lnch-NAME.so), loaded only when
// it is chosen, so that what it needs (SDL for the window) is loaded then.
#pragma once

#include <string>

// Loads the module and lets it install its host; false, with the reason,
// when it is not there or cannot install.
bool install_host_module(const std::string& name, std::string& error);
