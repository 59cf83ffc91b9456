// SPDX-License-Identifier: GPL-2.0-or-later
// Reads what another program wrote into its console, for the end-to-end
// tests under wineconsole: the cells of the window's 80 by 25, as the
// program's WriteConsoleOutputW left them. wine shows the attributes in its
// own colours, so the test checks the attribute bytes themselves.
//   console_reader.exe PROGRAM.EXE
// prints "CURSOR column row visible WINDOW columns rows", 25 lines of glyphs (UTF-8) and 25
// lines of attribute bytes (two hex digits a cell).
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

DWORD process_named(const wchar_t* name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

std::string utf8(wchar_t c) {
    char bytes[8];
    int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
    return std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD pid = process_named(argv[1]);
    FreeConsole();
    if (pid == 0 || !AttachConsole(pid)) return 3;
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    if (!GetConsoleScreenBufferInfo(screen, &info) || !GetConsoleCursorInfo(screen, &cursor)) return 4;
    std::vector<CHAR_INFO> cells(80 * 25);
    SMALL_RECT area{info.srWindow.Left, info.srWindow.Top, static_cast<SHORT>(info.srWindow.Left + 79),
                    static_cast<SHORT>(info.srWindow.Top + 24)};
    if (!ReadConsoleOutputW(screen, cells.data(), {80, 25}, {0, 0}, &area)) return 5;
    std::string text = "CURSOR " + std::to_string(info.dwCursorPosition.X - info.srWindow.Left) + " " +
                       std::to_string(info.dwCursorPosition.Y - info.srWindow.Top) + " " +
                       std::to_string(cursor.bVisible ? 1 : 0) + " WINDOW " +
                       std::to_string(info.srWindow.Right - info.srWindow.Left + 1) + " " +
                       std::to_string(info.srWindow.Bottom - info.srWindow.Top + 1) + "\n";
    for (int row = 0; row < 25; ++row, text += '\n')
        for (int column = 0; column < 80; ++column) text += utf8(cells[row * 80 + column].Char.UnicodeChar);
    for (int row = 0; row < 25; ++row, text += '\n')
        for (int column = 0; column < 80; ++column) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", cells[row * 80 + column].Attributes & 0xFF);
            text += hex;
        }
    DWORD written = 0;
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}
