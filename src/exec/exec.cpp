// SPDX-License-Identifier: GPL-2.0-or-later
// The one way a program starts: the file found as DOS EXEC finds it, then
// run natively or, for a DOS program, through the emulator.
#include "exec/exec.h"
#include "exec/dos_run.h"
#include "exec/system.h"
#include "pc/dos_files.h"

namespace exec {

namespace {

// The program file as DOS EXEC finds it: a bare name only in the current
// directory, by the DOS name match, never along the PATH; then made absolute.
// Empty when the directory is unknown.
std::string program_file(const std::string& name) {
    return system::absolute_file(name.find('/') == std::string::npos ? pc::dos_file_name(name) : name);
}

}  // namespace

ProgramStart start_native(const std::string& file, const std::vector<std::string>& arguments) {
    if (file.empty() || !can_start(file) || !system::start_and_wait(file, arguments).started)
        return {false, StartFailure::not_startable, {}};
    return {true, StartFailure::none, {}};
}

ProgramStart run(const ProgramRequest& request) {
    system::EndingSignalsHeld ending_signals;
    std::string file = program_file(request.program);
    if (is_dos_program(file)) return start_dos(file, request);
    return start_native(file, request.arguments);
}

}  // namespace exec
