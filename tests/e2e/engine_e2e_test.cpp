// SPDX-License-Identifier: GPL-2.0-or-later
// The real engines, each named and started by the shipped launcher's Run in
// a game folder without doom2.exe, headless on SDL's dummy drivers and with freedoom2
// as the IWAD the launcher finds. A wrapper under the engine's name, first on
// the PATH, runs the engine twice with the launcher's words: once with a
// demo recorded (or the engine's level line kept), which tells the map, the
// skill and the enemy options it played; once through an empty demo, so that
// it quits the normal way and writes back the config as it read it.
#include "e2e/pty_screen.h"
#include "launch/game_folder.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

using e2e::PtyScreen;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string PROMPT = "Press any key continue...";
const std::string IWAD = "/usr/share/games/doom/freedoom2.wad";

bool menu_ready(const PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }

// Until the engine's level line is out (stderr or stdout), then SIGTERM.
// `settle`: a pause after the line, for the level to be under way.
std::string until_level_then_stopped(const std::string& line, const std::string& settle = "") {
    return " >\"$R/play.out\" 2>&1 & p=$!\n"
           "for i in $(seq 200); do grep -q '" +
           line + "' \"$R/play.out\" && break; sleep 0.05; done\n" + settle + "kill -TERM $p; wait $p\n";
}

struct EngineCase {
    const char* name;
    std::string play;          // after `$E "$@"` on the first start
    bool demo;                 // the play left a demo (else its level line in play.out)
    const char* joystick_key;  // nullptr: none
};

const EngineCase ENGINES[] = {
    // The demo buffer is full at the first tic: the engine writes it and ends.
    {"chocolate-doom", " -record \"$R/play\" -maxdemo 0 >\"$R/play.out\" 2>&1\n", true, "use_joystick"},
    {"crispy-doom", until_level_then_stopped("^P_SetupLevel"), false, "use_joystick"},
    {"woof", " -record \"$R/play\"" + until_level_then_stopped("^P_SetupLevel"), true, nullptr},
    // dsda prints no level line: the level is on a moment after its last
    // line, and a machine under load gets a second try with a longer wait.
    {"dsda-doom",
     " -record \"$R/play\"" + until_level_then_stopped("Using data file directory", "sleep 1\n") +
         "if [ ! -s \"$R/play.lmp\" ]; then\n\"$E\" \"$@\" -record \"$R/play\"" +
         until_level_then_stopped("Using data file directory", "sleep 4\n") + "fi\n",
     true, "use_game_controller"},
};

// Shown by name where a case fails.
void PrintTo(const EngineCase& engine, std::ostream* out) { *out << engine.name; }

std::string value_of(const std::string& config, const std::string& key) {
    std::istringstream lines(config);
    std::string value = "(none)";
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, found;
        if (words >> name >> found && name == key) value = found;
    }
    return value;
}

// A PWAD of one lump of its own, which every engine loads.
std::string tiny_pwad() {
    std::string data = "brk2lnch test lump\n";
    auto i32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    return "PWAD" + i32(1) + i32(12 + data.size()) + data + i32(12) + i32(data.size()) + std::string("BRKTEST\0", 8);
}

class RealEngine : public ::testing::TestWithParam<EngineCase> {
protected:
    void SetUp() override {
        engine = "/usr/games/" + std::string(GetParam().name);
        if (!fs::exists(engine) || !fs::exists(IWAD)) GTEST_SKIP() << engine << " or freedoom2 is not installed";
        write_standard_data_file(game.path());
        write_file(game.file("DEFAULT.CFG"), with_lines(doom_default_config(), {{24, "screenblocks\t\t11\r\n"}}));
        write_file(game.file("brakmoo2.wad"), tiny_pwad());
        // A v1.9 demo header with no tics: played back, the game quits at once.
        write_file(records.file("quit.lmp"), std::string("\x6d\x02\x01\x01\0\0\0\0\0\x01\0\0\0\x80", 14));
        std::string wrapper = wrappers.file(GetParam().name);
        write_file(wrapper, "#!/bin/sh\nR='" + records.path() + "'\nE='" + engine + "'\n\"$E\" \"$@\"" +
                                GetParam().play + "\"$E\" \"$@\" -playdemo \"$R/quit\" >\"$R/config.out\" 2>&1\n");
        chmod(wrapper.c_str(), 0755);
    }

    TempDir game, home, wrappers, records;
    std::string engine;
};

// Level 2, skill 5, every enemy option, sound one step down, music at 15,
// the joystick; the screen size comes from DEFAULT.CFG.
TEST_P(RealEngine, RunPlaysTheChosenGameAndTheEngineReadsTheFourValues) {
    const char* path = std::getenv("PATH");
    e2e::Launch launch;
    launch.arguments = {"-skip", "-1"};
    launch.directory = game.path();
    launch.environment = {{"PATH", wrappers.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
                          {"BRK2LNCH_ENGINE", GetParam().name},
                          {"HOME", home.path()},
                          {"XDG_STATE_HOME", ""},
                          {"DOOMWADDIR", ""},
                          {"DOOMWADPATH", ""},
                          {"SDL_VIDEODRIVER", "dummy"},
                          {"SDL_AUDIODRIVER", "dummy"}};
    PtyScreen s(launch);
    ASSERT_TRUE(s.wait_until(menu_ready)) << s.describe();
    s.click(35, 14);  // the list's down arrow: level 2
    ASSERT_TRUE(s.wait_for_text(4, 17, "Warp to level: 2")) << s.describe();
    for (int row : {5, 7, 9}) {
        s.click(61, row);
        ASSERT_TRUE(s.wait_for_text(61, row, "√")) << s.describe();
    }
    s.click(41, 5);   // sound volume down: 14
    s.click(44, 11);  // Joystick
    ASSERT_TRUE(s.wait_for_text(45, 11, "∞")) << s.describe();
    s.send("d5");
    s.wait_quiet(300ms);
    s.send("r");
    ASSERT_TRUE(s.wait_until([](const PtyScreen& p) { return p.find_text(PROMPT).has_value(); }, 60000ms))
        << s.describe() << read_file(records.file("play.out")) << read_file(records.file("config.out"));
    s.send(" ");
    auto status = s.wait_exit();
    ASSERT_TRUE(status) << s.describe();
    EXPECT_EQ(status->code, 0);

    if (GetParam().demo) {
        std::string demo = read_file(records.file("play.lmp"));
        ASSERT_GE(demo.size(), 13u) << read_file(records.file("play.out"));
        EXPECT_EQ(static_cast<uint8_t>(demo[0]), 109) << "a DOOM II v1.9 demo";
        EXPECT_EQ(demo[1], 4) << "skill 5";
        EXPECT_EQ(demo[3], 2) << "MAP02";
        EXPECT_NE(demo[5], 0) << "respawn";
        EXPECT_NE(demo[6], 0) << "fast";
        EXPECT_NE(demo[7], 0) << "no monsters";
    } else {
        std::string played = read_file(records.file("play.out"));
        EXPECT_NE(played.find("P_SetupLevel: MAP02 (freedoom2.wad) Nightmare -respawn -fast -nomonsters "),
                  std::string::npos)
            << played;
    }

    std::string config = read_file(game.file(std::string("brk2lnch-") + GetParam().name + ".cfg"));
    EXPECT_EQ(value_of(config, "sfx_volume"), "14") << config;
    EXPECT_EQ(value_of(config, "music_volume"), "15");
    EXPECT_EQ(value_of(config, "screenblocks"), "11") << "made from DEFAULT.CFG";
    if (GetParam().joystick_key != nullptr) {
        EXPECT_EQ(value_of(config, "use_mouse"), "0");
        EXPECT_EQ(value_of(config, GetParam().joystick_key), "1");
    }
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        EXPECT_NE(entry.path().extension(), ".cfg") << "the engine's own config in the home: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Engines, RealEngine, ::testing::ValuesIn(ENGINES), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
