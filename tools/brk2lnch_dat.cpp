// SPDX-License-Identifier: GPL-2.0-or-later
// brk2lnch-dat: makes, unpacks and checks brk2lnch.dat, the launcher's data
// file, for authors of add-ons.
#include "commands.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns the command line of brk2lnch-dat into one call of a command function and returns that
// function's exit code. The main function answers a missing command and the general help itself;
// otherwise the words after the command are parsed into a CommandLine, and run checks them against
// the command's row in a table before it dispatches. A parsing error is only stored at first,
// because the usage line to print with it is known once the command is found. No command function
// is called until every check has passed.
constexpr const char* TOOL_HELP =
    "Usage: brk2lnch-dat COMMAND ARGUMENTS\n"
    "Makes and inspects brk2lnch.dat, the launcher's data file: 31 level names,\n"
    "a 256-colour palette and a 240 by 70 title picture.\n"
    "\n"
    "Commands:\n"
    "  pack NAMES.txt PICTURE.png -o FILE   make a data file from names and a picture\n"
    "  unpack FILE -o DIR                   write DIR/names.txt and DIR/title.png\n"
    "  check FILE                           say whether the launcher accepts FILE\n"
    "  desktop FOLDER [--name NAME]         a desktop menu entry that starts the\n"
    "                                       launcher in the game folder FOLDER\n"
    "  help                                 this summary\n"
    "\n"
    "brk2lnch-dat COMMAND --help tells more about each.\n"
    "Exit codes: 0 done, 1 refused (nothing written), 2 wrong usage.\n";

// The first line of this text is also printed alone, as the usage after a mistake, so it must hold
// the whole syntax of the command. The limits named here are plain text: the checks use
// NAME_COUNT, NAME_MAX_CHARACTERS, PICTURE_WIDTH and PICTURE_HEIGHT, and both must change
// together.
constexpr const char* PACK_HELP =
    "Usage: brk2lnch-dat pack NAMES.txt PICTURE.png -o FILE\n"
    "Makes a data file for the launcher.\n"
    "\n"
    "NAMES.txt    31 level names, one a line, as UTF-8 text (LF or CR LF line\n"
    "             ends). A name has at most 29 characters, each of them one that\n"
    "             code page 437 can show.\n"
    "PICTURE.png  a 240 by 70 pixel PNG in indexed colour (a palette of at most\n"
    "             256 colours); its palette becomes the file's palette.\n"
    "\n"
    "FILE is written only when everything fits, through a temporary file that is\n"
    "renamed into place; through a symbolic link its target is replaced. FILE\n"
    "must be a regular file or new. Anything that does not fit is named with its\n"
    "line or value, and nothing is written (exit code 1).\n";

// Only DIR itself is made, not the folders above it, so a missing parent ends in a refusal.
constexpr const char* UNPACK_HELP =
    "Usage: brk2lnch-dat unpack FILE -o DIR\n"
    "Reads FILE as the launcher does and writes what it would show:\n"
    "DIR/names.txt, the 31 level names as UTF-8 lines, and DIR/title.png, the\n"
    "240 by 70 title picture in indexed colour with the file's palette. DIR is\n"
    "made when it does not exist. A file the launcher refuses is not unpacked\n"
    "(exit code 1).\n";

constexpr const char* CHECK_HELP =
    "Usage: brk2lnch-dat check FILE\n"
    "Reads FILE exactly as the launcher does and says whether the launcher accepts\n"
    "it: exit code 0 and the 31 level names when it does, exit code 1 and the\n"
    "reason when it does not. Names the menu would not show as their own line\n"
    "are noted.\n";

// The default name repeats ADD_ON_NAME of commands.cpp, and the icon folder's 256x256 is built
// there from ENTRY_ICON_SIZE; keep this text in step with both.
constexpr const char* DESKTOP_HELP =
    "Usage: brk2lnch-dat desktop FOLDER [--name NAME]\n"
    "Writes a desktop entry that starts the launcher in the game folder FOLDER,\n"
    "into $XDG_DATA_HOME/applications (~/.local/share/applications when\n"
    "XDG_DATA_HOME is not set), and its icon, the folder's title picture, into\n"
    "$XDG_DATA_HOME/icons/hicolor/256x256/apps. NAME is the entry's name in the\n"
    "menu; \"Brakmoor 2\" when not given. FOLDER must hold a brk2lnch.dat\n"
    "that the launcher accepts, else nothing is written (exit code 1). The same\n"
    "folder again replaces its entry. To remove it, delete the two files this\n"
    "command names.\n";

// The has_ flags tell an option given with an empty value from one not given: --name "" sets
// has_name, and desktop_command then uses its default name.
struct CommandLine {
    std::vector<std::string> operands;
    std::string output;
    bool has_output = false;
    std::string name;
    bool has_name = false;
    bool help = false;
    std::string error;
};

// Stops at the first error, so a --help after it is not seen: "pack -x --help" is misuse, while
// "pack --help -x" still prints the help.
CommandLine read_command_line(int argc, char** argv, int first) {
    CommandLine line;
    for (int i = first; i < argc && line.error.empty(); ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "-o") {
            // The next word is taken as the value whatever it looks like, so "-o --help" names a
            // file called --help. The ++i steps over it, or it would be read again as an operand.
            if (i + 1 >= argc)
                line.error = "-o needs a name after it";
            else if (line.has_output)
                line.error = "-o given twice";
            else
                line.output = argv[++i], line.has_output = true;
        } else if (argument == "--name") {
            if (i + 1 >= argc)
                line.error = "--name needs a name after it";
            else if (line.has_name)
                line.error = "--name given twice";
            else
                line.name = argv[++i], line.has_name = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" and an empty word are operands. A file whose name begins with a dash has
            // to be given as ./-name.
            line.error = "unknown option " + argument;
        } else {
            line.operands.push_back(argument);
        }
    }
    return line;
}

int misuse(const std::string& problem, const char* usage) {
    std::fprintf(stderr, "brk2lnch-dat: %s\n", problem.c_str());
    std::fputs(usage, stderr);
    return EXIT_MISUSE;
}

// The first line of a help text is its usage.
std::string usage_of(const char* help) { return std::string(help, std::strchr(help, '\n') + 1); }

int run(const std::string& command, const CommandLine& line) {
    struct Command {
        const char* name;
        const char* help;
        size_t operands;
        bool needs_output;
        bool takes_name;
    };
    static constexpr Command COMMANDS[] = {{"pack", PACK_HELP, 2, true, false},
                                           {"unpack", UNPACK_HELP, 1, true, false},
                                           {"check", CHECK_HELP, 1, false, false},
                                           {"desktop", DESKTOP_HELP, 1, false, true}};
    for (const Command& c : COMMANDS) {
        if (command != c.name) continue;
        std::string usage = usage_of(c.help);
        // Help comes before the other checks, so "pack --help" succeeds although its operands and
        // -o are absent.
        if (line.help) return std::fputs(c.help, stdout), EXIT_DONE;
        if (!line.error.empty()) return misuse(line.error, usage.c_str());
        // The calls below index operands without a check of their own; this exact count keeps
        // operands[1] in range for pack.
        if (line.operands.size() != c.operands) return misuse("wrong number of arguments", usage.c_str());
        // One comparison catches both mistakes: pack without -o, and check with one.
        if (line.has_output != c.needs_output)
            return misuse(c.needs_output ? "-o is missing" : command + " takes no -o", usage.c_str());
        if (line.has_name && !c.takes_name) return misuse(command + " takes no --name", usage.c_str());
        if (command == "pack") return pack_command(line.operands[0], line.operands[1], line.output);
        if (command == "unpack") return unpack_command(line.operands[0], line.output);
        if (command == "desktop") return desktop_command(line.operands[0], line.name);
        // What is left is check. A new row in COMMANDS needs its own line above, or it would run
        // check_command.
        return check_command(line.operands[0]);
    }
    return misuse("unknown command " + command, TOOL_HELP);
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write then fails (EFBIG) and the temporary
    // file is removed, rather than the signal ending the tool half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) return misuse("no command given", TOOL_HELP);
    std::string command = argv[1];
    if (command == "help" || command == "--help" || command == "-h") return std::fputs(TOOL_HELP, stdout), EXIT_DONE;
    // Words 0 and 1 are the program and the command, so parsing starts at 2.
    return run(command, read_command_line(argc, argv, 2));
}
