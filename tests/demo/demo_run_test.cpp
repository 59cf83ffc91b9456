// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher in a copy of a demo folder on the headless host: Run starts
// the stand-in game, its folder's doom2.exe, or, in the other folder, which
// has none, the engine installed.
#include "pc/keyboard_table.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const char* const DISPLAY_VARIABLES[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

std::string words_of(const std::string& text) {
    std::istringstream in(text);
    std::string words, word;
    while (in >> word) words += (words.empty() ? "" : " ") + word;
    return words;
}

std::string line_of(const std::string& file, int number) {
    std::istringstream in(file);
    std::string line;
    for (int i = 0; i < number; ++i) std::getline(in, line);
    return line;
}

// A copy of a demo folder, so that a Run's updates stay here, run with no
// display in sight and nothing on standard input, so that a game's key
// comes at once.
class DemoRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : SAVED_VARIABLES)
            if (const char* value = std::getenv(name)) saved_[name] = value;
        for (const char* name : DISPLAY_VARIABLES) unsetenv(name);
        saved_input_ = dup(STDIN_FILENO);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    void TearDown() override {
        for (const char* name : SAVED_VARIABLES)
            saved_.count(name) ? setenv(name, saved_[name].c_str(), 1) : unsetenv(name);
        dup2(saved_input_, STDIN_FILENO);
        close(saved_input_);
    }
    void copy_of(const char* demo_folder) {
        for (const auto& entry : fs::directory_iterator(demo_folder))
            fs::copy(entry.path(), folder_.file(entry.path().filename().string()));
    }

    // The launcher without its title picture and for one game; after the
    // game a key, and it ends.
    LauncherRun run_launcher_with(headless::Script script) {
        script.tap(20000, pc::PcKey::Space);
        headless::Options options;
        options.stdout_is_screen = false;
        return run_launcher({"-skip", "-1"}, script, folder_.path(), options);
    }

    static constexpr const char* SAVED_VARIABLES[] = {
        "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "PATH", "HOME"};
    TempDir folder_;
    std::map<std::string, std::string> saved_;
    int saved_input_ = -1;
};

TEST_F(DemoRun, RunReachesTheStandInGameWithTheSettingsTheLauncherWrote) {
    copy_of(DEMO_STANDIN);
    headless::Script script;
    script
        .click(1000, 41, 5)   // sound volume down: 14
        .click(1200, 44, 11)  // Joystick
        .tap(1400, pc::PcKey::D)
        .type(1600, "3")
        .tap(2000, pc::PcKey::R);
    LauncherRun run = run_launcher_with(script);
    EXPECT_EQ(run.exit_code, 0) << run.standard_output;
    ASSERT_EQ(run.program_starts.size(), 1u);
    EXPECT_EQ(fs::path(run.program_starts[0].path).filename(), "doom2.exe");

    std::string shown = run.standard_output;
    EXPECT_NE(shown.find("Brakmoor 2 stand-in game"), std::string::npos) << shown;
    std::string command_line = shown.substr(shown.find("Command line:"));
    command_line = command_line.substr(0, command_line.find('\n'));
    EXPECT_EQ(words_of(command_line), "Command line: doom2.exe -file brakmoo2.wad -warp 1 -skill 3");
    // The demo's DEFAULT.CFG starts from other values: each of these was
    // written by the launcher.
    for (const char* setting : {"line 2: sfx_volume 14\n", "line 3: music_volume 15\n", "line 15: use_mouse 0\n",
                                "line 19: use_joystick 1\n"})
        EXPECT_NE(shown.find(setting), std::string::npos) << setting << shown;
    EXPECT_NE(shown.find("Press a key to return to the launcher."), std::string::npos);
    EXPECT_EQ(line_of(read_file(folder_.file("DEFAULT.CFG")), 19), "use_joystick 1 \r");
}

// The engine's folder has no doom2.exe: Run starts the first engine
// installed, chocolate-doom, here through a wrapper of that name on the PATH
// (looked at before /usr/games) that records a demo of the first tic, so
// that the engine ends on its own; the demo's header says which map and
// skill it started.
TEST_F(DemoRun, RunStartsTheInstalledEngineOnFreedoom) {
    const std::string ENGINE = "/usr/games/chocolate-doom", IWAD = "/usr/share/games/doom/freedoom2.wad";
    if (!fs::exists(ENGINE) || !fs::exists(IWAD))
        GTEST_SKIP() << "chocolate-doom and freedoom are not installed (apt-get install chocolate-doom freedoom); "
                        "the engine run is not tested";
    copy_of(DEMO_GAME);
    TempDir bin, home;
    write_file(bin.file("chocolate-doom"), "#!/bin/sh\nexec " + ENGINE + " \"$@\" -record '" + folder_.file("demo") +
                                               "' -maxdemo 0 >/dev/null 2>&1\n");
    chmod(bin.file("chocolate-doom").c_str(), 0755);
    setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
    setenv("HOME", home.path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    headless::Script script;
    script.tap(1000, pc::PcKey::D).type(1200, "4").tap(2000, pc::PcKey::R);
    LauncherRun run = run_launcher_with(script);
    ASSERT_EQ(run.program_starts.size(), 1u) << run.standard_output;
    EXPECT_EQ(run.program_starts[0].path, bin.file("chocolate-doom"));
    std::vector<std::string> arguments = run.program_starts[0].arguments;
    ASSERT_GE(arguments.size(), 3u);
    EXPECT_EQ(arguments[2], IWAD);

    std::string demo = read_file(folder_.file("demo.lmp"));
    ASSERT_GE(demo.size(), 13u) << "no demo recorded\n" << run.standard_output;
    EXPECT_EQ(static_cast<uint8_t>(demo[0]), 109) << "a DOOM II 1.9 demo";
    EXPECT_EQ(static_cast<uint8_t>(demo[1]), 3) << "skill 4";
    EXPECT_EQ(static_cast<uint8_t>(demo[3]), 1) << "MAP01";
    EXPECT_EQ(line_of(read_file(folder_.file("DEFAULT.CFG")), 19), "use_joystick 0 \r");
    EXPECT_TRUE(fs::exists(folder_.file("brk2lnch-chocolate-doom.cfg")));
}

}  // namespace
