// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/launcher_run.h"
#include "support/launcher_run_parts.h"

#include "core/launcher.h"
#include "pc/pc.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace {

// Runs the launcher in this process on a headless host and leaves a record file for the parent to
// read. run_launcher_here sets both variables below, because write_record takes no arguments, and
// then leaves through launcher_main and std::exit, whose handlers write the record. read_record
// parses the same format, so the two must change together.
headless::HeadlessHost* child_host = nullptr;
std::string child_record_path;

// The name is quoted so that spaces in it survive. The reader counts lines, so each of the three
// grids must be exactly TEXT_ROWS lines long.
void write_dump(std::ostream& out, const std::string& name, const headless::ScreenDump& d) {
    out << "DUMP " << std::quoted(name) << ' ' << d.at_ms << ' ' << d.cursor_column << ' ' << d.cursor_row << ' '
        << d.cursor_shape << ' ' << d.pointer_visible << '\n'
        << d.characters << d.foreground << d.background;
}

// In the child, last of all exit handlers: everything the parent looks at.
void write_record() {
    // Opening the file empties it, so when this runs both at the script's end and at exit, the
    // later record stands.
    std::ofstream out(child_record_path, std::ios::binary);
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

}  // namespace

LauncherRun read_record(const std::string& path) {
    LauncherRun run;
    std::ifstream in(path, std::ios::binary);
    std::string word;
    while (in >> word) {
        if (word == "DUMP") {
            std::string name;
            headless::ScreenDump d;
            in >> std::quoted(name) >> d.at_ms >> d.cursor_column >> d.cursor_row >> d.cursor_shape >>
                d.pointer_visible;
            // Drops the line end after the numbers; otherwise the first row read would be empty
            // and all three grids would be off by one line.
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
            // Drops the single space, and getline then keeps a path with spaces whole.
            in.ignore(1);
            std::getline(in, start.path);
            // substr(4) cuts off "ARG ". An argument "END" arrives as "ARG END" and so does not
            // close the list.
            std::string line;
            while (std::getline(in, line) && line != "END") start.arguments.push_back(line.substr(4));
            run.program_starts.push_back(start);
        }
    }
    return run;
}

[[noreturn]] void run_launcher_here(const std::vector<std::string>& arguments, const headless::Script& script,
                                    headless::Options options, const std::string& record_path) {
    child_record_path = record_path;
    // Static because std::exit does not unwind the stack and write_record still needs the host.
    // Built before the atexit call, it is also destroyed after that handler has run.
    static headless::HeadlessHost host(script, options);
    child_host = &host;
    host.on_script_spent = write_record;
    pc::install_host(&host);
    // Handlers run in reverse order, so those the launcher registers later run first and the
    // record shows their effect.
    std::atexit(write_record);
    exit_through_launcher_main(arguments);
}

std::string read_output(const std::string& path) {
    std::ifstream out(path, std::ios::binary);
    std::stringstream text;
    text << out.rdbuf();
    return text.str();
}

[[noreturn]] void exit_through_launcher_main(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"BRK2LNCH.EXE"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must not change from here on.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::exit(launcher_main(static_cast<int>(words.size()), argv.data()));
}
