// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/wide_text.h"

#include <windows.h>

namespace pc {

std::wstring wide_text(const std::string& utf8) {
    // MultiByteToWideChar fails on a length of 0, so empty text returns before it.
    if (utf8.empty()) return {};
    // Sizing pass: given an explicit length, the count has no terminator, so "é" (2 bytes) gives
    // 1.
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string utf8_text(const std::wstring& wide) {
    if (wide.empty()) return {};
    int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    // For CP_UTF8 the last two arguments, default character and its flag, must be null or the call
    // fails.
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

}  // namespace pc
