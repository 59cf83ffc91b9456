// SPDX-License-Identifier: GPL-2.0-or-later
// What a Windows machine offers the hosts: a console on standard input.
#include "core/host_choice.h"

#include <windows.h>

bool has_console() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}
