// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher in a copy of the demo folder on the headless host: its Run
// starts doom2.exe, which runs the stand-in game without a display and the
// real engine, when installed, with one.
#include "support/child_process.h"

#include "pc/keyboard_table.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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

// A copy of the demo folder, so that a Run's DEFAULT.CFG update stays here,
// run with no display in sight and nothing on standard input, so that
// doom2.exe takes the stand-in game and its key comes at once.
class DemoRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& entry : fs::directory_iterator(DEMO_GAME))
            fs::copy(entry.path(), folder_.file(entry.path().filename().string()));
        for (const char* name : DISPLAY_VARIABLES) {
            if (const char* value = std::getenv(name)) saved_[name] = value;
            unsetenv(name);
        }
        saved_input_ = dup(STDIN_FILENO);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        dup2(saved_input_, STDIN_FILENO);
        close(saved_input_);
    }

    // The launcher without its title picture and for one game; after the
    // game a key, and it ends.
    LauncherRun run_launcher_with(headless::Script script) {
        script.tap(20000, pc::PcKey::Space);
        headless::Options options;
        options.stdout_is_screen = false;
        return run_launcher({"-skip", "-1"}, script, folder_.path(), options);
    }

    TempDir folder_;
    std::map<std::string, std::string> saved_;
    int saved_input_ = -1;
};

TEST_F(DemoRun, RunReachesTheStandInGameWithTheSettingsTheLauncherWrote) {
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

// The engine records a demo of one short stretch and ends on its own; the
// demo's header says which map and skill it started.
TEST_F(DemoRun, EngineStartsTheMapAndSkillTheLauncherPassed) {
    if (!(fs::exists("/usr/games/chocolate-doom") || std::system("command -v chocolate-doom >/dev/null") == 0) ||
        !fs::exists("/usr/share/games/doom/freedoom2.wad"))
        GTEST_SKIP() << "chocolate-doom and freedoom are not installed (apt-get install chocolate-doom freedoom); "
                        "the engine run is not tested";
    headless::Script script;
    script.tap(1000, pc::PcKey::D).type(1200, "4").tap(2000, pc::PcKey::R);
    LauncherRun run = run_launcher_with(script);
    ASSERT_EQ(run.program_starts.size(), 1u) << run.standard_output;
    std::vector<std::string> arguments = run.program_starts[0].arguments;
    ASSERT_GE(arguments.size(), 7u);
    ASSERT_EQ(arguments[3], "-warp");
    ASSERT_EQ(arguments[5], "-skill");
    std::string config_before = read_file(folder_.file("DEFAULT.CFG"));

    std::vector<std::string> wrapper = {folder_.file("doom2.exe")};
    wrapper.insert(wrapper.end(), arguments.begin() + 1, arguments.end());
    for (const char* extra : {"-record", "demo", "-maxdemo", "1", "-nogui"}) wrapper.push_back(extra);
    fs::create_directory(folder_.file("home"));
    ChildOptions options;
    options.directory = folder_.path();
    options.environment = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", folder_.file("home")}};
    options.timeout_seconds = 120;
    ChildRun engine = run_child(wrapper, options);
    ASSERT_FALSE(engine.timed_out) << engine.out << engine.err;
    EXPECT_EQ(engine.out.find("stand-in"), std::string::npos) << "the wrapper took the stand-in game";

    std::string demo = read_file(folder_.file("demo.lmp"));
    ASSERT_GE(demo.size(), 13u) << "no demo recorded\n" << engine.out << engine.err;
    EXPECT_EQ(static_cast<uint8_t>(demo[0]), 109) << "a DOOM II 1.9 demo";
    EXPECT_EQ(static_cast<uint8_t>(demo[1]) + 1, std::stoi(arguments[6])) << "skill";
    EXPECT_EQ(static_cast<uint8_t>(demo[3]), std::stoi(arguments[4])) << "map";
    EXPECT_EQ(arguments[6], "4");
    // The engine rewrote its copy of DEFAULT.CFG, not the game folder's.
    EXPECT_EQ(read_file(folder_.file("DEFAULT.CFG")), config_before);
}

}  // namespace
