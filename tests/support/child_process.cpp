// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/child_process.h"

#include "support/fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Runs a program until it ends or its time is up, and returns its exit code and output. The output
// goes to files in a temporary folder, not pipes, so a child that writes a lot cannot block while
// the parent only polls every 20 ms. argv must hold at least the program's path.
ChildRun run_child(const std::vector<std::string>& argv, const ChildOptions& options) {
    TempDir capture;
    std::string out_path = capture.file("out"), err_path = capture.file("err");
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit codes 125, 126 and 127 tell which step failed: the files, the directory or the
        // exec. _exit skips the exit handlers copied from the parent.
        if (in < 0 || out < 0 || err < 0) _exit(125);
        dup2(in, 0), dup2(out, 1), dup2(err, 2);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : options.environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        setpgid(0, 0);  // a timeout can then end the whole group
        execv(words[0], words.data());
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The second kill reaches a child that has not yet made its own group. The exit code
            // is then 128 + 9 = 137.
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}
