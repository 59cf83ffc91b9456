// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: options, the help screen, and the ends of the program that come
// before the menu, each run as a whole program in a child process.
#include "core/launcher.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls the option parser directly, then runs the launcher through run_launcher, which takes
// arguments and a folder and hands back the exit code, standard output and final screen. The help
// tests first put a good data file in a fresh TempDir, because the launcher checks that file
// before it acts on its options. The last test asks for help with a missing or wrong file and
// expects exit code 1 and a single message instead. Screen rows lose their padding in trimmed
// before they are compared.
TEST(ParseOptions, WholeArgumentsInEitherCase) {
    struct {
        std::vector<std::string> arguments;
        uint8_t bits;
    } const cases[] = {
        {{}, 0},
        {{"-skip"}, OPT_SKIP_PICTURE},
        {{"-SKIP"}, OPT_SKIP_PICTURE},
        {{"-Skip", "-1"}, OPT_SKIP_PICTURE | OPT_RUN_ONCE},
        {{"-?", "-skip", "-1"}, OPT_SKIP_PICTURE | OPT_RUN_ONCE | OPT_HELP},
        {{"-skipx", "-1x", "skip", "/skip", "--skip", "-", ""}, 0},
        {{"-1", "-1"}, OPT_RUN_ONCE},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"BRK2LNCH"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        // The pointers lead into words, so words must be complete before they are taken: a later
        // insert could move the strings.
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        // All bits start set, so the empty argument list gives 0 only if the parser clears them
        // itself.
        uint8_t bits = 0xFF;
        parse_options(static_cast<int>(argv.size()), argv.data(), bits);
        EXPECT_EQ(bits, c.bits) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
}

// Screen row n, counted from 1, is compared with entry n - 1. The two blank rows on top are not
// part of the help text, whose redirected form starts at "QKM".
const char* const HELP_SCREEN[] = {
    "",
    "",
    "QKM Brakmoor launcher",
    "",
    " BRK2LNCH [options]",
    "      -skip : skips 'The Brakmoor' picture",
    "      -1    : runs launcher only once",
    "      -?    : this screen",
    "",
    " Up/Down/PGUP/PGDN: select level to warp to (highlighted in red)",
    " D   - Change Difficulty",
    " R   - Run Brakmoor",
    " Esc - Exit",
    " You can also use the mouse",
};

std::string uniform_grid(char digit) {
    std::string grid;
    for (int row = 0; row < 25; ++row) grid += std::string(80, digit) + "\n";
    return grid;
}

// Cuts blanks from its own copy. A row of nothing but blanks becomes "", which is what rows 15 to
// 25 must give.
std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

TEST(Help, TheHelpScreenEndsTheProgramWithExitCodeZero) {
    TempDir dir;
    write_standard_data_file(dir.path());
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"-?"}, {"-1", "-?", "-skip"}}) {
        LauncherRun run = run_launcher(arguments, {}, dir.path());
        EXPECT_EQ(run.exit_code, 0);
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(trimmed(run.final_screen.row(row)), row <= 14 ? HELP_SCREEN[row - 1] : "") << "row " << row;
        // Counted from 1: the 14th row ended with a line feed, so the cursor waits at the start of
        // row 15.
        EXPECT_EQ(run.final_screen.cursor_column, 1);
        EXPECT_EQ(run.final_screen.cursor_row, 15);
        EXPECT_EQ(run.final_screen.foreground, uniform_grid('7'));  // standard output keeps the colours
        EXPECT_EQ(run.final_screen.background, uniform_grid('0'));
    }
}

TEST(Help, RedirectedTheHelpTextGoesToStandardOutputAndTheScreenIsUntouched) {
    TempDir dir;
    write_standard_data_file(dir.path());
    headless::Options options;
    options.stdout_is_screen = false;
    LauncherRun run = run_launcher({"-?"}, {}, dir.path(), options);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.standard_output,
              "QKM Brakmoor launcher\n\n BRK2LNCH [options]\n      -skip : skips 'The Brakmoor' picture\n"
              "      -1    : runs launcher only once\n      -?    : this screen\n\n"
              " Up/Down/PGUP/PGDN: select level to warp to (highlighted in red)\n D   - Change Difficulty\n"
              " R   - Run Brakmoor\n Esc - Exit\n You can also use the mouse\n");
    EXPECT_EQ(run.final_screen.characters.find_first_not_of(" \n"), std::string::npos);
}

TEST(Startup, ADataFileThatFailsEndsWithItsMessageBeforeTheOptionsAreRead) {
    // The wrong magic differs from the good one in its last character only, and 20007 bytes are
    // more than a whole file needs, so its length is no reason to refuse it.
    struct {
        const char* what;
        std::string file;  // empty: no file at all
        const char* message;
    } const cases[] = {
        {"missing", "", "brk2lnch.dat not found!"},
        {"wrong magic", "BrkWAD;" + std::string(20000, '\0'), "Invalid DAT file!"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (!c.file.empty()) write_file(dir.file("brk2lnch.dat"), c.file);
        LauncherRun run = run_launcher({"-?"}, {}, dir.path());
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_EQ(trimmed(run.final_screen.row(1)), c.message) << c.what;
        EXPECT_EQ(run.final_screen.characters.find("QKM"), std::string::npos) << c.what;  // no help, no banner
    }
}

}  // namespace
