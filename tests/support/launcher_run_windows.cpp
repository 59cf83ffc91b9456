// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's child on Windows, which has no fork: the test program
// started again with LAUNCHER_RUN_FLAG and a file that holds the run's
// arguments, options and script; its main hands over to
// run_requested_launcher.
#include "exec/command_line.h"
#include "pc/wide_text.h"
#include "support/launcher_run_parts.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>

namespace {

// Starts the test program anew and hands the run over through files. run_launcher writes a
// request, and run_child starts the program with the flag and the request's path, then waits for
// it. In the new process run_requested_launcher rebuilds the arguments, options and script and
// enters run_launcher_here. The request holds bare values without field names, so its writer and
// its readers must keep the same order of fields.
std::wstring own_program() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// std::quoted lets strings with blanks or quotes, and empty ones, come back through >> as one
// field each. The argument count goes ahead of the arguments so that the reader knows where the
// events begin.
void write_request(const std::string& path, const std::vector<std::string>& arguments, const headless::Script& script,
                   const headless::Options& options, const std::string& record) {
    std::ofstream out(path, std::ios::binary);
    out << std::quoted(record) << ' ' << options.mouse_installed << ' ' << options.stdout_is_screen << ' '
        << options.grace_ms << ' ' << arguments.size() << '\n';
    for (const std::string& argument : arguments) out << std::quoted(argument) << '\n';
    for (const headless::Event& e : script.events()) {
        const pc::Modifiers& m = e.modifiers;
        // The five modifier digits have no blanks between them, so they read back as one word:
        // shift with alt is 10100.
        out << static_cast<int>(e.kind) << ' ' << e.at_ms << ' ' << e.after_a_pass << ' ' << static_cast<int>(e.key)
            << ' ' << m.shift << m.ctrl << m.alt << m.caps_lock << m.num_lock << ' ' << e.x << ' ' << e.y << ' '
            << e.buttons << ' ' << std::quoted(e.name) << '\n';
    }
}

// The caller has already read the kind, because a failed read there is how it finds the end of the
// script.
headless::Event read_event(std::istream& in, int kind) {
    headless::Event e;
    int key = 0;
    std::string modifiers;
    e.kind = static_cast<headless::Event::Kind>(kind);
    in >> e.at_ms >> e.after_a_pass >> key >> modifiers >> e.x >> e.y >> e.buttons >> std::quoted(e.name);
    e.key = static_cast<pc::PcKey>(key);
    // The same order as the digits in write_request; a new modifier has to go into both at the
    // same place.
    bool* flags[] = {&e.modifiers.shift, &e.modifiers.ctrl, &e.modifiers.alt, &e.modifiers.caps_lock,
                     &e.modifiers.num_lock};
    // A word shorter than five digits leaves the remaining flags at their defaults.
    for (size_t i = 0; i < std::size(flags) && i < modifiers.size(); ++i) *flags[i] = modifiers[i] == '1';
    return e;
}

// The child's standard output: the file, or the parent's own.
HANDLE output_for(const headless::Options& options, const std::string& path) {
    if (options.stdout_is_screen) return GetStdHandle(STD_OUTPUT_HANDLE);
    // TRUE makes the handle inheritable; without it the child could not write to the file as its
    // standard output.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(pc::wide_text(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Gives the child's exit code, or -1 when the process could not be started. The output handle
// stays the caller's to close.
int run_child(const std::string& request, const std::string& directory, HANDLE output) {
    std::wstring program = own_program();
    std::optional<std::string> line = exec::windows_command_line({pc::utf8_text(program), LAUNCHER_RUN_FLAG, request});
    // CreateProcessW may write into the command line it is given, so it gets a buffer that can be
    // changed.
    std::wstring command = pc::wide_text(*line), folder = pc::wide_text(directory);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The three handles below are ignored without this flag.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                        &process))
        return -1;
    // Before the process has ended, GetExitCodeProcess would give STILL_ACTIVE instead of its exit
    // code.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

}  // namespace

LauncherRun run_launcher(const std::vector<std::string>& arguments, const headless::Script& script,
                         const std::string& directory, headless::Options options,
                         const std::function<void()>& /*in_child: no fork to run it in*/) {
    // The process id keeps test programs running side by side apart, and the counter the runs
    // within one: the second run of process 4120 uses brk2lnch-run-4120-2.
    static int runs = 0;
    std::string base = (std::filesystem::temp_directory_path() /
                        ("brk2lnch-run-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs)))
                           .generic_string();
    std::string request = base + ".request", record = base + ".record", output_path = base + ".out";
    write_request(request, arguments, script, options, record);
    // A child that shares this standard output would otherwise write ahead of text still buffered
    // here.
    std::fflush(nullptr);
    HANDLE output = output_for(options, output_path);
    int code = run_child(request, directory, output);
    // Only the file's handle is closed; with stdout_is_screen it is the test program's own
    // standard output, which later tests still need.
    if (!options.stdout_is_screen && output != INVALID_HANDLE_VALUE) CloseHandle(output);
    LauncherRun run = read_record(record);
    run.exit_code = code;
    run.standard_output = read_output(output_path);
    // Without redirection output_for creates no .out file, and removing it simply fails.
    for (const std::string& file : {request, record, output_path}) std::remove(file.c_str());
    return run;
}

[[noreturn]] void run_requested_launcher(const std::string& request) {
    std::ifstream in(request, std::ios::binary);
    std::string record;
    headless::Options options;
    size_t count = 0;
    in >> std::quoted(record) >> options.mouse_installed >> options.stdout_is_screen >> options.grace_ms >> count;
    std::vector<std::string> arguments(count);
    for (std::string& argument : arguments) in >> std::quoted(argument);
    headless::Script script;
    // Events have no count: they run to the end of the file, where reading the next kind fails.
    for (int kind; in >> kind;) script.add(read_event(in, kind));
    // Binary, as a forked child's stdout is: the launcher's bytes as they are.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
    run_launcher_here(arguments, script, options, record);
}
