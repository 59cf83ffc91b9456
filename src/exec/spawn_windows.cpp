// SPDX-License-Identifier: GPL-2.0-or-later
// Program start on Windows: CreateProcessW with the words joined by the
// Windows rules, the launcher's own Ctrl+C and Ctrl+Break set aside while it
// waits. Paths are given back with '/', which Windows takes as '\', so that
// the rest of the EXEC splits them as it does everywhere.
#include "exec/command_line.h"
#include "exec/exec.h"
#include "exec/system.h"
#include "pc/host.h"
#include "pc/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace exec {

namespace {

// The offset of the new header's place in an MZ header, and its signature.
constexpr std::streamoff NEW_HEADER_OFFSET = 0x3C;
constexpr char PE_SIGNATURE[4] = {'P', 'E', '\0', '\0'};

// Ctrl+C and Ctrl+Break typed during the program reach every process of the
// console; they are the program's, so the launcher's handler eats them
// first. Not SetConsoleCtrlHandler(nullptr, TRUE): the child would inherit
// that and never see Ctrl+C.
BOOL WINAPI leave_interrupts_to_the_program(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

class ProgramKeepsInterrupts {
public:
    ProgramKeepsInterrupts() { SetConsoleCtrlHandler(leave_interrupts_to_the_program, TRUE); }
    ~ProgramKeepsInterrupts() { SetConsoleCtrlHandler(leave_interrupts_to_the_program, FALSE); }
};

bool has_extension(const std::string& file, const char* extension) {
    size_t length = std::strlen(extension);
    if (file.size() <= length) return false;
    std::string tail = file.substr(file.size() - length);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == extension;
}

// `file` started with `line`; its handle, or nullptr when it did not start.
HANDLE started_process(const std::string& file, const std::string& line, STARTUPINFOW& startup, DWORD flags) {
    std::wstring application = pc::wide_text(file), command = pc::wide_text(line);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                        &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

void wait_and_close(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
}

}  // namespace

// A batch file is not taken: CreateProcessW would hand it to the command
// interpreter, which splits the line by rules of its own.
bool can_start(const std::string& file) {
    DWORD attributes = GetFileAttributesW(pc::wide_text(file).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return has_extension(file, ".exe") || has_extension(file, ".com");
}

namespace system {

bool runs_itself(const std::string& file) {
    std::ifstream in(std::filesystem::path(pc::wide_text(file)), std::ios::binary);
    unsigned char offset[4];
    char signature[4];
    if (!in.seekg(NEW_HEADER_OFFSET) || !in.read(reinterpret_cast<char*>(offset), sizeof offset)) return false;
    std::streamoff at = offset[0] | offset[1] << 8 | offset[2] << 16 | static_cast<std::streamoff>(offset[3]) << 24;
    return in.seekg(at) && in.read(signature, sizeof signature) && std::memcmp(signature, PE_SIGNATURE, 4) == 0;
}

std::string absolute_file(const std::string& name) {
    if (name.empty()) return {};
    std::wstring wide = pc::wide_text(name);
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    DWORD length = size == 0 ? 0 : GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return {};
    full.resize(length);
    std::string path = pc::utf8_text(full);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool start_and_wait(const std::string& file, const std::vector<std::string>& arguments) {
    std::optional<std::string> line = windows_command_line(arguments);
    if (!line) return false;
    std::fflush(nullptr);  // what the launcher wrote must come out before the child's output
    ProgramKeepsInterrupts interrupts;
    pc::host().before_program(file, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE process = started_process(file, *line, startup, 0);
    if (process != nullptr) wait_and_close(process);
    pc::host().after_program();
    return process != nullptr;
}

// No input, its errors thrown away, and no console window of its own.
std::string captured_output(const std::vector<std::string>& command) {
    std::optional<std::string> line = windows_command_line(command);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!line || !CreatePipe(&read_end, &write_end, &inherited, 0)) return "";
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdError = nothing;
    startup.hStdOutput = write_end;
    HANDLE process = started_process(command[0], *line, startup, CREATE_NO_WINDOW);
    CloseHandle(write_end);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    std::string output;
    char block[512];
    DWORD n = 0;
    while (process != nullptr && ReadFile(read_end, block, sizeof block, &n, nullptr) && n > 0) output.append(block, n);
    CloseHandle(read_end);
    if (process != nullptr) wait_and_close(process);
    return output;
}

}  // namespace system

}  // namespace exec
