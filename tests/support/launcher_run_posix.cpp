// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's child on a POSIX system: a fork of the test process.
#include "support/launcher_run_parts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Forks the test process, so the child runs the launcher on a copy of the test's memory, and the
// parent waits for it to end before reading its exit status and two temporary files, the record
// and the redirected output.
LauncherRun run_launcher(const std::vector<std::string>& arguments, const headless::Script& script,
                         const std::string& directory, headless::Options options,
                         const std::function<void()>& in_child) {
    char pattern[] = "/tmp/brk2lnch-run-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    std::string record_path = pattern;
    std::string output_path = record_path + ".out";
    // Text still in a stdio buffer would be copied into the child and could be written twice.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (in_child) in_child();
        if (chdir(directory.c_str()) != 0) std::_Exit(120);
        if (!options.stdout_is_screen && std::freopen(output_path.c_str(), "w", stdout) == nullptr) std::_Exit(121);
        run_launcher_here(arguments, script, options, record_path);
    }
    int status = 0;
    waitpid(child, &status, 0);
    LauncherRun run = read_record(record_path);
    // A child ended by a signal reports 128 plus the signal's number: SIGKILL, 9, gives 137.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.standard_output = read_output(output_path);
    std::remove(record_path.c_str());
    std::remove(output_path.c_str());
    return run;
}
