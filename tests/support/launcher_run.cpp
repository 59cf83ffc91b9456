// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/launcher_run.h"

#include "core/launcher.h"
#include "pc/pc.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace {

headless::HeadlessHost* child_host = nullptr;
std::string child_record_path;

void write_dump(std::ostream& out, const std::string& name, const headless::ScreenDump& d) {
    out << "DUMP " << std::quoted(name) << ' ' << d.at_ms << ' ' << d.cursor_column << ' ' << d.cursor_row << ' '
        << d.cursor_shape << ' ' << d.pointer_visible << '\n'
        << d.characters << d.foreground << d.background;
}

// In the child, last of all exit handlers: everything the parent looks at.
void write_record() {
    std::ofstream out(child_record_path);
    for (const auto& [name, dump] : child_host->dumps) write_dump(out, name, dump);
    write_dump(out, "(final)", headless::take_dump(child_host->now_ms()));
    out << "VECTOR " << (pc::get_interrupt_vector(pc::KEYBOARD_INTERRUPT) == pc::bios_keyboard_handler ? 1 : 0) << '\n';
    for (const auto& start : child_host->program_starts) {
        out << "PROGRAM " << start.at_ms << ' ' << start.path << '\n';
        for (const auto& argument : start.arguments) out << "ARG " << argument << '\n';
        out << "END\n";
    }
}

std::string read_lines(std::istream& in, int count) {
    std::string text, line;
    for (int i = 0; i < count && std::getline(in, line); ++i) text += line + "\n";
    return text;
}

LauncherRun read_record(const std::string& path) {
    LauncherRun run;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word == "DUMP") {
            std::string name;
            headless::ScreenDump d;
            in >> std::quoted(name) >> d.at_ms >> d.cursor_column >> d.cursor_row >> d.cursor_shape >>
                d.pointer_visible;
            in.ignore(1);
            d.characters = read_lines(in, pc::TEXT_ROWS);
            d.foreground = read_lines(in, pc::TEXT_ROWS);
            d.background = read_lines(in, pc::TEXT_ROWS);
            if (name == "(final)")
                run.final_screen = d;
            else
                run.dumps[name] = d;
        } else if (word == "VECTOR") {
            in >> run.keyboard_vector_restored;
        } else if (word == "PROGRAM") {
            headless::ProgramStart start;
            in >> start.at_ms;
            in.ignore(1);
            std::getline(in, start.path);
            std::string line;
            while (std::getline(in, line) && line != "END") start.arguments.push_back(line.substr(4));
            run.program_starts.push_back(start);
        }
    }
    return run;
}

[[noreturn]] void run_child(const std::vector<std::string>& arguments, const headless::Script& script,
                            const std::string& directory, headless::Options options, const std::string& output_path) {
    if (chdir(directory.c_str()) != 0) std::_Exit(120);
    if (!options.stdout_is_screen && std::freopen(output_path.c_str(), "w", stdout) == nullptr) std::_Exit(121);
    static headless::HeadlessHost host(script, options);
    child_host = &host;
    host.on_script_spent = write_record;
    pc::install_host(&host);
    std::atexit(write_record);
    std::vector<std::string> words = {"BRK2LNCH.EXE"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::exit(launcher_main(static_cast<int>(words.size()), argv.data()));
}

}  // namespace

LauncherRun run_launcher(const std::vector<std::string>& arguments, const headless::Script& script,
                         const std::string& directory, headless::Options options,
                         const std::function<void()>& in_child) {
    char pattern[] = "/tmp/brk2lnch-run-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    std::string record_path = pattern;
    std::string output_path = record_path + ".out";
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        child_record_path = record_path;
        if (in_child) in_child();
        run_child(arguments, script, directory, options, output_path);
    }
    int status = 0;
    waitpid(child, &status, 0);
    LauncherRun run = read_record(record_path);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream out(output_path, std::ios::binary);
    std::stringstream text;
    text << out.rdbuf();
    run.standard_output = text.str();
    std::remove(record_path.c_str());
    std::remove(output_path.c_str());
    return run;
}
