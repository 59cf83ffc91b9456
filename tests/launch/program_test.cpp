// SPDX-License-Identifier: GPL-2.0-or-later
// The game's command line and the EXEC's start of a native program.
#include "game_folder.h"

#include "exec/exec.h"
#include "hosts/headless/headless_host.h"
#include "launch/launch.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using Words = std::vector<std::string>;

// The length is not the sum of the words. For level 1 and skill 1 the seven words with single
// blanks make 45 characters, yet 68 are expected, and switching options on does not change that.
// Only the second digit of the level adds one, giving 69. The other characters must not show up as
// empty words in game_arguments().
TEST(GameCommandLine, WordsAndLengthFollowTheSettings) {
    const struct {
        int16_t warp, skill, fast, respawn, no_monsters;
        Words options;
        size_t length;
    } cases[] = {
        {1, 1, 0, 0, 0, {}, 68},
        {30, 5, 0, 0, 0, {}, 69},
        {12, 3, 1, 0, 0, {"-fast"}, 69},
        {1, 1, 0, 1, 0, {"-respawn"}, 68},
        {1, 1, 0, 0, 1, {"-nomonsters"}, 68},
        {30, 5, 1, 1, 1, {"-fast", "-respawn", "-nomonsters"}, 69},
    };
    for (const auto& c : cases) {
        // The settings are global, so each case starts from the defaults and sets the five fields
        // it is about.
        launch_settings = LaunchSettings{};
        launch_settings.warp_level = c.warp;
        launch_settings.skill = c.skill;
        launch_settings.fast_monsters = c.fast;
        launch_settings.respawn_monsters = c.respawn;
        launch_settings.no_monsters = c.no_monsters;
        Words expected = {
            "doom2.exe", "-file", "brakmoo2.wad", "-warp", std::to_string(c.warp), "-skill", std::to_string(c.skill)};
        expected.insert(expected.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(game_command_line());
        EXPECT_EQ(game_arguments(), expected);
        EXPECT_EQ(game_command_line().size(), c.length);
    }
    // Leaves the defaults behind for tests that run later in the same process.
    launch_settings = LaunchSettings{};
}

// Runs each test inside its own temporary directory, because the EXEC looks for the program in the
// current one. old_directory is filled when the fixture is constructed, before SetUp moves away.
class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        pc::install_host(&host);
        // A fatal failure here keeps the test body from running, so no test writes or starts
        // programs in the directory the tests were started from.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time `dir` goes.
    void TearDown() override { std::filesystem::current_path(old_directory); }

    headless::HeadlessHost host{headless::Script{}};
    std::filesystem::path old_directory = std::filesystem::current_path();
    TempDir dir;
};

// A native program, as the EXEC starts it; false when it did not start.
bool run_program(const std::string& program, const Words& arguments) {
    exec::ProgramStart start = exec::run({program, arguments, {}});
    // Ties the two result fields together: a started program reports no failure, and one that did
    // not start reports not_startable, whatever the cause.
    EXPECT_EQ(start.failure, start.started ? exec::StartFailure::none : exec::StartFailure::not_startable);
    return start.started;
}

TEST_F(ProgramStart, StartsOnlyAProgramOfTheCurrentDirectory) {
    // Prints one argument a line, so an argument with a blank in it and an empty one can both be
    // told apart from split or dropped words.
    const std::string RECORDS = "#!/bin/sh\nprintf '%s\\n' \"$@\" > ran.txt\n";
    const struct {
        const char* name;
        std::string file_name;  // empty: no file; "/": a directory
        std::string contents;
        mode_t mode;
        bool starts;
    } cases[] = {
        {"a script with its interpreter line", "doom2.exe", RECORDS, 0755, true},
        {"the name in another case", "DOOM2.EXE", RECORDS, 0755, true},
        {"no such file", "", "", 0, false},
        {"not executable", "doom2.exe", RECORDS, 0644, false},
        {"a script without interpreter line: no shell runs it", "doom2.exe", "echo run > ran.txt\n", 0755, false},
        {"a directory", "/", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both spellings go, since the name is matched in any case and a leftover would be started
        // by the next case. remove_all takes a directory as well as a file.
        std::filesystem::remove_all(dir.file("doom2.exe"));
        std::filesystem::remove_all(dir.file("DOOM2.EXE"));
        std::filesystem::remove(dir.file("ran.txt"));
        host.program_starts.clear();
        if (c.file_name == "/") {
            std::filesystem::create_directory(dir.file("doom2.exe"));
        } else if (!c.file_name.empty()) {
            write_file(dir.file(c.file_name), c.contents);
            chmod(dir.file(c.file_name).c_str(), c.mode);
        }
        // The first argument is the program's own name and does not reach "$@". The other three
        // arrive as "-warp", "a b" and an empty line.
        EXPECT_EQ(run_program("doom2.exe", {"doom2.exe", "-warp", "a b", ""}), c.starts);
        // Checked straight after the call, so this also relies on exec::run returning only when
        // the script has finished.
        EXPECT_EQ(std::filesystem::exists(dir.file("ran.txt")), c.starts);
        if (!c.starts) continue;
        EXPECT_EQ(read_file(dir.file("ran.txt")), "-warp\na b\n\n");
        ASSERT_EQ(host.program_starts.size(), 1u);
        // The recorded path has the name as it is on disk: asking for doom2.exe where only
        // DOOM2.EXE exists records DOOM2.EXE.
        EXPECT_EQ(host.program_starts[0].path, dir.path() + "/" + c.file_name);
    }
}

TEST_F(ProgramStart, NeverSearchesThePath) {
    TempDir elsewhere;
    write_stand_in_game(elsewhere.file("doom2.exe"), elsewhere.path());
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (elsewhere.path() + ":" + path).c_str(), 1);
    bool started = run_program("doom2.exe", {"doom2.exe"});
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file(GAME_ARGUMENTS_RECORD)));
    EXPECT_TRUE(host.program_starts.empty());
}

// The program's Ctrl-C and Ctrl-\ take their default actions, unless the
// launcher itself was started with them ignored (nohup, a background job):
// then they stay ignored, as system(3) leaves them. SIGCHLD ignored by
// whatever started the launcher is not the game's: it starts with it at its
// default, and with no signal blocked.
TEST_F(ProgramStart, InterruptsIgnoredAtTheStartStayIgnoredInTheProgram) {
    // grep reads its own status, not the shell's. That serves here because ignored signals and the
    // blocked mask are inherited through the shell.
    write_file(dir.file("doom2.exe"), "#!/bin/sh\ngrep -E '^Sig(Blk|Ign):' /proc/self/status > ran.txt\n");
    chmod(dir.file("doom2.exe").c_str(), 0755);
    // The program's mask on its status line `name`.
    auto program_mask = [&](const std::string& name) {
        std::string lines = read_file(dir.file("ran.txt"));
        size_t at = lines.find(name + ":");
        // A missing line gives all bits set, which matches no case below, so a failed grep cannot
        // pass as an empty mask. The text after the colon is hexadecimal.
        return at == std::string::npos ? ~0ull : std::stoull(lines.substr(at + name.size() + 1), nullptr, 16);
    };
    // Signal n is bit n - 1 in these masks: SIGINT (2) is 0x2 and SIGQUIT (3) is 0x4, so the
    // second case expects 0x6.
    auto bit = [](int signal_number) { return 1ull << (signal_number - 1); };
    const struct {
        const char* name;
        std::vector<int> ignored_by_launcher;
        unsigned long long ignored_by_program;
    } cases[] = {
        {"nothing ignored", {}, 0},
        {"Ctrl-C and Ctrl-\\ ignored", {SIGINT, SIGQUIT}, bit(SIGINT) | bit(SIGQUIT)},
        {"SIGCHLD ignored", {SIGCHLD}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        std::vector<struct sigaction> saved(c.ignored_by_launcher.size());
        for (size_t i = 0; i < saved.size(); ++i) sigaction(c.ignored_by_launcher[i], &ignore, &saved[i]);
        bool started = run_program("doom2.exe", {"doom2.exe"});
        // The old actions come back before ASSERT_TRUE, which returns from the test on failure and
        // would otherwise leave the signals ignored for later tests.
        for (size_t i = 0; i < saved.size(); ++i) sigaction(c.ignored_by_launcher[i], &saved[i], nullptr);
        ASSERT_TRUE(started);
        // Looks at these three signals only, so others that the test process inherited as ignored
        // do not matter.
        EXPECT_EQ(program_mask("SigIgn") & (bit(SIGINT) | bit(SIGQUIT) | bit(SIGCHLD)), c.ignored_by_program);
        EXPECT_EQ(program_mask("SigBlk"), 0u);
    }
}

}  // namespace
