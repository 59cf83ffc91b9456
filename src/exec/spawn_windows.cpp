// SPDX-License-Identifier: GPL-2.0-or-later
// Program start on Windows: CreateProcessW with the words joined by the
// Windows rules, the launcher's own Ctrl+C and Ctrl+Break set aside while it
// waits. Paths are given back with '/', which Windows takes as '\', so that
// the rest of the EXEC splits them as it does everywhere.
#include "exec/command_line.h"
#include "exec/exec.h"
#include "exec/program_signals_windows.h"
#include "exec/system.h"
#include "pc/host.h"
#include "pc/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <csignal>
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

// How long a program may take to end after the console's ending event,
// which it got too, before it is ended: within the launcher's hold.
constexpr DWORD ENDING_GRACE_MS = 2000;

// Waits for `process` to end; on the console's ending event it gets a
// moment to end by itself, then is ended.
void wait_and_close(HANDLE process) {
    HANDLE ending = system::ending_event();
    HANDLE both[2] = {process, ending};
    DWORD woken = WaitForMultipleObjects(ending != nullptr ? 2 : 1, both, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1 && WaitForSingleObject(process, ENDING_GRACE_MS) == WAIT_TIMEOUT) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    CloseHandle(process);
}

// Up to the end of `pipe`'s output, unless it passes `limit` bytes or takes
// longer than `time_limit_ms`; looked at in slices, for the ending event.
system::Captured read_bounded(HANDLE pipe, size_t limit, int time_limit_ms) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(time_limit_ms);
    system::Captured captured;
    char block[512];
    for (;;) {
        if (system::ending_requested()) return {std::move(captured.output), system::CaptureEnd::ending};
        DWORD waiting = 0, n = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return captured;  // its end, all read
        if (waiting == 0) {
            if (Clock::now() >= give_up) return {std::move(captured.output), system::CaptureEnd::too_slow};
            Sleep(10);
            continue;
        }
        if (!ReadFile(pipe, block, std::min<DWORD>(waiting, sizeof block), &n, nullptr) || n == 0) return captured;
        captured.output.append(block, n);
        if (captured.output.size() > limit) return {std::move(captured.output), system::CaptureEnd::too_long};
    }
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

// The session makes no difference here: Windows has no process group
// priority for DOSBox to set, and a group of its own would take Ctrl+C from
// it, which on POSIX it gets passed on. Never a signal: a program ended by
// a fault on Windows exits with its exception's code.
ProgramEnd start_and_wait(const std::string& file, const std::vector<std::string>& arguments, ProgramSession) {
    std::optional<std::string> line = windows_command_line(arguments);
    if (!line || ending_requested()) return {};
    std::fflush(nullptr);  // what the launcher wrote must come out before the child's output
    ProgramKeepsInterrupts interrupts;
    pc::host().before_program(file, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE process = started_process(file, *line, startup, 0);
    if (process != nullptr) wait_and_close(process);
    pc::host().after_program();
    return {process != nullptr, 0};
}

// No input, its errors thrown away, and no console window of its own; ended
// once its output is read or a limit runs out.
Captured captured_output(const std::vector<std::string>& command, size_t limit, int time_limit_ms) {
    std::optional<std::string> line = windows_command_line(command);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!line || !CreatePipe(&read_end, &write_end, &inherited, 0)) return {};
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
    Captured captured;
    if (process != nullptr) captured = read_bounded(read_end, limit, time_limit_ms);
    CloseHandle(read_end);
    if (process == nullptr) return captured;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    return captured;
}

}  // namespace system

// The C runtime's signals, as a program ended through raise() exits with
// them; the system itself reports none.
std::string end_signal_name(int signal_number) {
    switch (signal_number) {
    case SIGINT: return "Interrupt";
    case SIGILL: return "Illegal instruction";
    case SIGFPE: return "Floating point exception";
    case SIGSEGV: return "Segmentation fault";
    case SIGTERM: return "Terminated";
    case SIGABRT: return "Aborted";
    default: return "Unknown signal " + std::to_string(signal_number);
    }
}

}  // namespace exec
