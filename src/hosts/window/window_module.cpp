// SPDX-License-Identifier: GPL-2.0-or-later
// The window host as a module of its own (brk2lnch-window.so), so that the
// launcher loads SDL, and what SDL loads, only when it opens a window. The
// module finds the PC in the program that loads it.
#include "hosts/window/window_host.h"

#include <string>

extern "C" __attribute__((visibility("default"))) bool brk2lnch_install_host(std::string* error) {
    return window::install_window_host(*error) != nullptr;
}
