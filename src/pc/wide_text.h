// SPDX-License-Identifier: GPL-2.0-or-later
// Windows only: the system's names are UTF-16, ours are UTF-8 strings, as
// everywhere else. Each call that hands a name to Windows goes through here.
#pragma once

#include <string>

namespace pc {

std::wstring wide_text(const std::string& utf8);
std::string utf8_text(const std::wstring& wide);

}  // namespace pc
