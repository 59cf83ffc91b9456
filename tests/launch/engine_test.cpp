// SPDX-License-Identifier: GPL-2.0-or-later
// An installed engine in doom2.exe's place: which one, which IWAD, its words
// and its config, with stand-ins under the engines' names that record what
// they were given. Run in a fresh game folder on the headless host.
#include "game_folder.h"

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "launch/engines.h"
#include "launch/launch.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// A stand-in engine: its arguments one a line, and the config named after
// -config as it found it.
void write_stand_in_engine(const std::string& path, const std::string& records) {
    // The script prints "$@" one word a line with a truncating redirect, so each start replaces
    // the record of the one before. The loop then shifts through the arguments and copies the file
    // after -config. The time limit on cat matters if that file is a FIFO: with no writer it would
    // block, and the test with it.
    write_file(path,
               "#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > '" +
                   records +
                   "/engine-arguments.txt'\n"
                   "while [ $# -gt 0 ]; do [ \"$1\" = -config ] && timeout 5 cat \"$2\" > '" +
                   records + "/engine-config.txt'; shift; done\n");
    // The script can be started by its path only with its execute bits set.
    chmod(path.c_str(), 0755);
}

// Runs start_game_program in the test's own process, with the headless host recording what would
// start. gtest builds a new object for each test, so the folders, the recorded starts and the
// saved environment begin fresh, while the working directory, the environment and launch_settings
// belong to the whole process and have to be put back by TearDown.
class EngineStart : public ::testing::Test {
protected:
    // Leaves BRK2LNCH_ENGINE as it finds it, so each test of this fixture sets it before its first
    // start. HOME and XDG_STATE_HOME also stay as they are unless a test changes them.
    void SetUp() override {
        pc::install_host(&host);
        // The built-in settings are what the tests without choices of their own expect in the
        // configs: both volumes 15, neither mouse nor joystick.
        launch_settings = LaunchSettings{};
        ASSERT_EQ(chdir(game.path().c_str()), 0);
        // Saved before anything is changed. A variable that is not set gets no entry, which is how
        // TearDown tells "unset it again" from "set it to its old value".
        for (const char* name : {"PATH", "BRK2LNCH_ENGINE", "DOOMWADDIR", "DOOMWADPATH", "XDG_STATE_HOME", "HOME"})
            if (const char* value = std::getenv(name)) saved[name] = value;
        setenv("PATH", (engines.path() + ":/usr/bin:/bin").c_str(), 1);
        unsetenv("DOOMWADDIR");
        unsetenv("DOOMWADPATH");
        write_file(game.file("DEFAULT.CFG"), doom_default_config());
        // The content is never read as game data here; the tests check only that this path is the
        // word after -iwad.
        write_file(game.file("doom2.wad"), "IWAD");
    }
    void TearDown() override {
        // Leaves the game folder while the TempDir members still exist, since they are destroyed
        // only after TearDown. One test even ends in a directory that has been removed, so the way
        // back has to be the full path kept at the start.
        fs::current_path(old_directory);
        for (const char* name : {"PATH", "BRK2LNCH_ENGINE", "DOOMWADDIR", "DOOMWADPATH", "XDG_STATE_HOME", "HOME"})
            saved.count(name) ? setenv(name, saved[name].c_str(), 1) : unsetenv(name);
        launch_settings = LaunchSettings{};
    }
    std::string record(const char* name) const { return read_file(records.file(name)); }

    // An empty script, as no test here needs key presses or clicks: the fixture uses the host for
    // its list of program starts and its screen.
    headless::HeadlessHost host{headless::Script{}};
    // Initialized when the fixture is constructed, before SetUp changes the directory, so it holds
    // the one the test program was in.
    fs::path old_directory = fs::current_path();
    // The records have a folder apart from the game's, so that they do not count where a test
    // checks how many entries the game folder has.
    TempDir game, engines, records;
    std::map<std::string, std::string> saved;
};

// One set of menu choices with the doom2.exe words expected from it. The fields are not in the
// order of LaunchSettings, so the test hands them over one by one.
struct Choices {
    int16_t warp, skill, fast, respawn, no_monsters, sfx, music, device;
    Words dos_words;
    const char* addon_file = nullptr;  // the add-on's file in the game folder; nullptr: none
};

// The rows take warp from 1 to 30 and skill from 1 to 5, each of the three flags alone, all three
// together and none, and each control device. The last repeats the first with the add-on really in
// the folder, in capitals: the word after -file must then take the file's own spelling.
const Choices CHOICES[] = {
    {1, 1, 0, 0, 0, 15, 15, CONTROL_NEITHER, {"-file", "brakmoo2.wad", "-warp", "1", "-skill", "1"}},
    {30,
     5,
     1,
     1,
     1,
     3,
     12,
     CONTROL_JOYSTICK,
     {"-file", "brakmoo2.wad", "-warp", "30", "-skill", "5", "-fast", "-respawn", "-nomonsters"}},
    {12, 3, 1, 0, 0, 1, 9, CONTROL_MOUSE, {"-file", "brakmoo2.wad", "-warp", "12", "-skill", "3", "-fast"}},
    {1, 1, 0, 1, 0, 8, 1, CONTROL_NEITHER, {"-file", "brakmoo2.wad", "-warp", "1", "-skill", "1", "-respawn"}},
    {1, 5, 0, 0, 1, 15, 2, CONTROL_JOYSTICK, {"-file", "brakmoo2.wad", "-warp", "1", "-skill", "5", "-nomonsters"}},
    {1, 1, 0, 0, 0, 15, 15, CONTROL_NEITHER, {"-file", "BRAKMOO2.WAD", "-warp", "1", "-skill", "1"}, "BRAKMOO2.WAD"},
};

// The engine's value of one key in a config text: the last line that names it.
std::string value_of(const std::string& config, const std::string& key) {
    // A value no config here holds, so a missing key fails the comparison with a message that
    // shows it.
    std::string value = "(none)";
    std::istringstream lines(config);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, found;
        // Both reads must succeed, so a key without a value is passed over. Splitting at white
        // space also drops padding, TABs and the CR: "sfx_volume\t\t15\r" gives "15". A later line
        // with the same key overwrites the earlier one's value.
        if (words >> name >> found && name == key) value = found;
    }
    return value;
}

// Each engine's own words before doom2.exe's, and its names for the four
// settings (empty: none), as its manual and its config files have them.
struct EngineWords {
    const char* name;
    // A word that begins with '/' is a file in the game folder; the test puts the folder's path
    // before it, as that is known only at run time.
    Words own;  // after -iwad IWAD -config MAIN
    // In the order sound volume, music volume, mouse, joystick, which the test's array of expected
    // values must match.
    const char* keys[4];
};
const EngineWords ENGINE_WORDS[] = {
    {"chocolate-doom",
     {"-extraconfig", "/brk2lnch-chocolate-doom-extra.cfg"},
     {"sfx_volume", "music_volume", "use_mouse", "use_joystick"}},
    {"crispy-doom",
     {"-extraconfig", "/brk2lnch-crispy-doom-extra.cfg"},
     {"sfx_volume", "music_volume", "use_mouse", "use_joystick"}},
    {"dsda-doom", {"-complevel", "2"}, {"sfx_volume", "music_volume", "use_mouse", "use_game_controller"}},
    {"prboom-plus", {"-complevel", "2"}, {"sfx_volume", "music_volume", "use_mouse", "use_game_controller"}},
    {"woof", {"-complevel", "vanilla"}, {"sfx_volume", "music_volume", "", ""}},
};

// Runs all six choices on each of the five engines. An engine's config is made by its first start
// and stays for the other five, so the later choices also check that values already in the file
// are replaced.
TEST_F(EngineStart, EachEngineGetsItsOwnWordsThenDoom2sAndTheFourValuesByItsNames) {
    for (const EngineWords& engine : ENGINE_WORDS) {
        write_stand_in_engine(engines.file(engine.name), records.path());
        setenv("BRK2LNCH_ENGINE", engine.name, 1);
        for (const Choices& c : CHOICES) {
            SCOPED_TRACE(std::string(engine.name) + " level " + std::to_string(c.warp));
            // The order here is that of LaunchSettings: the volumes and the device come before the
            // three flags, and no_monsters before fast and respawn.
            launch_settings = {c.warp, c.skill, c.sfx, c.music, c.device, c.no_monsters, c.fast, c.respawn};
            // Emptied so that the count of one below is about this start alone.
            host.program_starts.clear();
            // The last choice leaves this file behind. Without the removal the next engine's first
            // choice would find it and get BRAKMOO2.WAD where brakmoo2.wad is expected.
            fs::remove(game.file("BRAKMOO2.WAD"));
            if (c.addon_file != nullptr) write_file(game.file(c.addon_file), "PWAD");
            GameStart start = start_game_program(game_arguments());
            ASSERT_TRUE(start.started) << start.why;

            std::string main = game.file(std::string("brk2lnch-") + engine.name + ".cfg");
            // The first word is the engine's bare name, the program's argument zero; the full path
            // is checked separately.
            Words expected = {engine.name, "-iwad", game.file("doom2.wad"), "-config", main};
            for (const std::string& word : engine.own) expected.push_back(word[0] == '/' ? game.path() + word : word);
            expected.insert(expected.end(), c.dos_words.begin(), c.dos_words.end());
            ASSERT_EQ(host.program_starts.size(), 1u);
            EXPECT_EQ(host.program_starts[0].path, engines.file(engine.name));
            EXPECT_EQ(host.program_starts[0].arguments, expected);
            std::string arguments;
            // Begins at 1 because a shell's "$@" leaves out argument zero.
            for (size_t i = 1; i < expected.size(); ++i) arguments += expected[i] + "\n";
            EXPECT_EQ(record("engine-arguments.txt"), arguments);

            // This is the copy the engine took while it ran, so it shows that the values were in
            // the file before the engine was started, not just afterwards.
            std::string config = record("engine-config.txt");
            // One device choice becomes two settings: the mouse gives 1 and 0, the joystick 0 and
            // 1, neither gives 0 and 0.
            const std::string values[4] = {std::to_string(c.sfx), std::to_string(c.music),
                                           c.device == CONTROL_MOUSE ? "1" : "0",
                                           c.device == CONTROL_JOYSTICK ? "1" : "0"};
            for (int k = 0; k < 4; ++k) {
                // The engine has no such setting, as woof for mouse and joystick, so there is
                // nothing to look up.
                if (engine.keys[k][0] == '\0') continue;
                EXPECT_EQ(value_of(config, engine.keys[k]), values[k]) << engine.keys[k];
            }
        }
    }
}

// The four values in a config as DOOM II's DEFAULT.CFG has them (name, two
// TABs, value, CR LF), for the built-in settings.
std::string with_built_in_values(std::string config) {
    for (const char* line : {"sfx_volume\t\t8\r", "music_volume\t\t8\r"}) {
        // Cuts the two characters "8\r" off the end and puts "15\r" there: "sfx_volume\t\t8\r"
        // becomes "sfx_volume\t\t15\r". Having the CR in the search text makes sure that 8 is the
        // whole value. The line must be in the config, as replace throws when find has found
        // nothing.
        std::string from = line, to = from.substr(0, from.size() - 2) + "15\r";
        config.replace(config.find(from), from.size(), to);
    }
    // 12 is the length of "use_mouse\t\t1": nine letters and signs, two TABs and the digit.
    // use_joystick needs no change, as it already has the 0 of the built-in settings.
    config.replace(config.find("use_mouse\t\t1"), 12, "use_mouse\t\t0");
    return config;
}

// Made on the first Run from DEFAULT.CFG: whole for an engine that reads
// DOOM II's file as it is, only the shared display keys for the others; the
// extra config once, with ENDOOM's own key wait off, and never again.
TEST_F(EngineStart, TheConfigIsMadeFromDefaultCfgOnTheFirstRun) {
    // For dsda-doom and woof the two display lines keep DEFAULT.CFG's TABs, while the settings
    // added after them have one space and the file's CR LF. That is the same form
    // with_config_values gives to missing keys.
    const struct {
        const char* engine;
        std::string main;
        std::string extra;  // empty: none made
    } cases[] = {
        {"chocolate-doom", with_built_in_values(doom_default_config()), "show_endoom 0\n"},
        {"crispy-doom", with_built_in_values(doom_default_config()), "show_endoom 0\n"},
        {"dsda-doom",
         "show_messages\t\t1\r\nscreenblocks\t\t9\r\nsfx_volume 15\r\nmusic_volume 15\r\nuse_mouse 0\r\n"
         "use_game_controller 0\r\n",
         ""},
        {"woof", "show_messages\t\t1\r\nscreenblocks\t\t9\r\nsfx_volume 15\r\nmusic_volume 15\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        write_stand_in_engine(engines.file(c.engine), records.path());
        setenv("BRK2LNCH_ENGINE", c.engine, 1);
        ASSERT_TRUE(start_game_program(game_arguments()).started);
        std::string main = game.file(std::string("brk2lnch-") + c.engine + ".cfg");
        std::string extra = game.file(std::string("brk2lnch-") + c.engine + "-extra.cfg");
        EXPECT_EQ(read_file(main), c.main);
        EXPECT_EQ(fs::exists(extra), !c.extra.empty());
        if (c.extra.empty()) continue;
        EXPECT_EQ(read_file(extra), c.extra);
        // Stands for a change by the player or the engine. The second start must leave it byte for
        // byte, including the show_endoom 1 that differs from what the launcher first wrote.
        write_file(extra, "show_endoom 1\njoystick_guid \"03000000\"\n");
        ASSERT_TRUE(start_game_program(game_arguments()).started);
        EXPECT_EQ(read_file(extra), "show_endoom 1\njoystick_guid \"03000000\"\n");
    }
    // Starting an engine only reads DEFAULT.CFG; after four engines it is still as SetUp wrote it.
    EXPECT_EQ(read_file(game.file("DEFAULT.CFG")), doom_default_config());
}

// The engine rewrites its config on exit in an order of its own, its own
// line ends, with the player's changes in it: the next Run writes the four
// values where they now stand, by name, and changes nothing else.
TEST_F(EngineStart, TheEnginesOwnRewriteIsKeptAndOnlyTheFourValuesChange) {
    // This engine shifts to -config, then writes the file anew: a padded screenblocks line first,
    // the other lines without CR in reverse order. The new file takes the old one's place by mv.
    write_file(engines.file("crispy-doom"),
               "#!/bin/sh\n"
               "while [ \"$1\" != -config ]; do shift; done\n"
               "{ echo 'screenblocks                  11'; tr -d '\\r' < \"$2\" | grep -v '^screenblocks' | sort -r; }"
               " > \"$2.new\" && mv \"$2.new\" \"$2\"\n");
    chmod(engines.file("crispy-doom").c_str(), 0755);
    setenv("BRK2LNCH_ENGINE", "crispy-doom", 1);
    std::string main = game.file("brk2lnch-crispy-doom.cfg");
    ASSERT_TRUE(start_game_program(game_arguments()).started);
    std::string rewritten = read_file(main);
    // rfind with position 0 matches only at the very start. It makes sure that the rewrite really
    // moved the lines and changed the line ends, as the rest of the test would otherwise prove
    // little.
    ASSERT_EQ(rewritten.rfind("screenblocks                  11\nuse_mouse\t\t0\nuse_joystick\t\t0\n", 0), 0u)
        << rewritten;
    // An unusual mode, so that a config replaced by a newly made file with default rights would
    // show.
    chmod(main.c_str(), 0640);

    launch_settings.sfx_volume = 9;
    launch_settings.control_device = CONTROL_JOYSTICK;
    // The second engine does nothing, so what is in the config afterwards is the launcher's work
    // alone.
    write_file(engines.file("crispy-doom"), "#!/bin/sh\n");
    ASSERT_TRUE(start_game_program(game_arguments()).started);
    std::string expected = rewritten;
    // Only two lines differ, 15 to 9 and 0 to 1. The music volume and the mouse are written with
    // the values they already have, so their lines must come out the same.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"sfx_volume\t\t15\n", "sfx_volume\t\t9\n"},
                                   {"use_joystick\t\t0\n", "use_joystick\t\t1\n"}})
        expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(read_file(main), expected);
    struct stat info;
    ASSERT_EQ(stat(main.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file's own mode is kept";
    // The four are DEFAULT.CFG, doom2.wad, the engine's config and its extra config. A temporary
    // file left over would make five.
    EXPECT_EQ(std::distance(fs::directory_iterator(game.path()), fs::directory_iterator()), 4)
        << "no file of the update is left beside it";
}

// The player's choice wins over the folder's doom2.exe; without one the
// folder's doom2.exe wins over the engines installed.
TEST_F(EngineStart, ANamedEngineStartsEvenWhereTheFolderHasADoom2Exe) {
    write_stand_in_engine(engines.file("crispy-doom"), records.path());
    write_stand_in_game(game.file("DOOM2.EXE"), records.path());
    setenv("BRK2LNCH_ENGINE", "crispy-doom", 1);
    ASSERT_TRUE(start_game_program(game_arguments()).started);
    // The same folder without the named engine: crispy-doom is still on the PATH, yet DOOM2.EXE
    // starts, found here under its name in capitals.
    unsetenv("BRK2LNCH_ENGINE");
    ASSERT_TRUE(start_game_program(game_arguments()).started);
    ASSERT_EQ(host.program_starts.size(), 2u);
    EXPECT_EQ(host.program_starts[0].path, engines.file("crispy-doom"));
    EXPECT_EQ(host.program_starts[1].path, game.file("DOOM2.EXE"));
}

// Not a regular file: one line, and the game starts all the same, with the
// config of the state folder: the engine never gets the refused one (a FIFO
// would keep it waiting for ever). Without a state folder the start fails.
TEST_F(EngineStart, AConfigThatIsNotAFileIsNotWrittenAndTheGameStartsWithAnother) {
    write_stand_in_engine(engines.file("chocolate-doom"), records.path());
    setenv("BRK2LNCH_ENGINE", "chocolate-doom", 1);
    const std::string main = game.file("brk2lnch-chocolate-doom.cfg");
    // Each case puts something other than a regular file at the config's path. The lambdas capture
    // nothing, so they convert to plain function pointers.
    const struct {
        const char* name;
        void (*make)(const std::string& path);
        bool state_home;
    } cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, true},
        {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, true},
        {"a link to a FIFO",
         [](const std::string& path) {
             // The link itself is harmless to look at; what counts is the FIFO it leads to, so the
             // check has to follow links.
             mkfifo((path + ".fifo").c_str(), 0644);
             fs::create_symlink(path + ".fifo", path);
         },
         true},
        {"a FIFO, and no state folder", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state folder for each case, so that a config made in an earlier one cannot be
        // taken for this one's.
        TempDir state;
        c.state_home ? setenv("XDG_STATE_HOME", state.path().c_str(), 1) : unsetenv("XDG_STATE_HOME");
        // HOME has to go as well, since a state folder can also be found from it when
        // XDG_STATE_HOME is not set.
        if (!c.state_home) unsetenv("HOME");
        // remove_all because the first case leaves a folder here. On a link it removes the link
        // and not its target, so the FIFO beside it is removed on its own.
        fs::remove_all(main);
        fs::remove(main + ".fifo");
        fs::remove(records.file("engine-arguments.txt"));
        c.make(main);
        host.program_starts.clear();
        set_text_colour(7);
        // Starts each case with an empty screen, as the messages are looked for on fixed rows.
        clear_screen();
        GameStart start = start_game_program(game_arguments());
        EXPECT_EQ(trimmed(headless::take_dump(0).row(1)), "brk2lnch-chocolate-doom.cfg not saved: not a regular file");
        // Follows links too, so it shows that neither the path nor what it points to was replaced
        // by an ordinary file.
        EXPECT_FALSE(fs::is_regular_file(main));
        if (!c.state_home) {
            EXPECT_FALSE(start.started);
            EXPECT_EQ(start.why, "chocolate-doom has no place for its settings: " + main + " is not a regular file");
            EXPECT_TRUE(host.program_starts.empty());
            // No engine ran in this case, so there are no words and no record for the checks
            // below.
            continue;
        }
        ASSERT_TRUE(start.started) << start.why;
        ASSERT_EQ(host.program_starts.size(), 1u);
        const Words& words = host.program_starts[0].arguments;
        // find gives the position of -config, and [1] is the word after it, the path the engine
        // was told to use.
        std::string given = std::find(words.begin(), words.end(), "-config")[1];
        // Only the two ends are checked; between them is a folder for this game folder.
        EXPECT_TRUE(given.starts_with(state.path() + "/brk2lnch/")) << given;
        EXPECT_TRUE(given.ends_with("/brk2lnch-chocolate-doom.cfg")) << given;
        // With the state folder's path in it the message goes on on a second row, so both rows are
        // joined before comparing.
        EXPECT_EQ(trimmed(headless::take_dump(0).row(2) + headless::take_dump(0).row(3)),
                  "chocolate-doom gets " + given + " instead");
        EXPECT_EQ(value_of(record("engine-config.txt"), "sfx_volume"), "15") << "the engine read its config";
    }
}

// A link to a config not made yet: the config is made where it points,
// and the link stays.
TEST_F(EngineStart, ALinkToNoFileYetGetsItsFileAndStays) {
    write_stand_in_engine(engines.file("woof"), records.path());
    setenv("BRK2LNCH_ENGINE", "woof", 1);
    fs::create_directory(game.file("mine"));
    // A relative target counts from the folder the link is in. The folder "mine" exists but
    // kept.cfg does not, so the launcher has to make the file there; a new file renamed over the
    // link's own path would lose the link.
    fs::create_symlink("mine/kept.cfg", game.file("brk2lnch-woof.cfg"));
    ASSERT_TRUE(start_game_program(game_arguments()).started);
    EXPECT_TRUE(fs::is_symlink(game.file("brk2lnch-woof.cfg")));
    EXPECT_EQ(value_of(read_file(game.file("mine/kept.cfg")), "sfx_volume"), "15");
}

// The game folder removed while the launcher ran: no config is written
// anywhere, and the start fails with one line.
TEST_F(EngineStart, AGameFolderRemovedHasNoPlaceForTheConfig) {
    write_stand_in_engine(engines.file("woof"), records.path());
    setenv("BRK2LNCH_ENGINE", "woof", 1);
    // The launcher's directory will be gone, so doom2.wad can no longer be found there. Naming its
    // folder keeps the start from failing for want of an IWAD instead of a place for the config.
    setenv("DOOMWADDIR", game.path().c_str(), 1);
    TempDir state;
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    fs::create_directory(game.file("gone"));
    ASSERT_EQ(chdir(game.file("gone").c_str()), 0);
    // Linux lets a process stay in a removed directory, but its path can then no longer be asked
    // for.
    fs::remove(game.file("gone"));
    GameStart start = start_game_program(game_arguments());
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.why, "woof has no place for its settings: the game folder's path is unknown (was it removed?)");
    // With an empty folder path put before "/brk2lnch-woof.cfg" the config would land in the root
    // folder. The state folder must stay empty too: it does not step in for an unknown game
    // folder.
    EXPECT_FALSE(fs::exists("/brk2lnch-woof.cfg"));
    EXPECT_TRUE(fs::is_empty(state.path()));
    EXPECT_TRUE(host.program_starts.empty());
}

// One the system will not start: one line, as for doom2.exe, and the
// failed start.
TEST_F(EngineStart, AnEngineThatDoesNotStartSaysWhy) {
    // The file exists and is executable, so it is chosen as the engine; only the start itself
    // fails, because the interpreter named in its first line is not there.
    write_file(engines.file("woof"), "#!/nowhere/sh\n");
    chmod(engines.file("woof").c_str(), 0755);
    setenv("BRK2LNCH_ENGINE", "woof", 1);
    GameStart start = start_game_program(game_arguments());
    EXPECT_FALSE(start.started);
    EXPECT_EQ(start.why, engines.file("woof") + " could not be started");
}

// The table's order counts before the order of the folders. woof is alone in the first folder, yet
// crispy-doom and then dsda-doom from the second are taken before it; each removal lets the next
// one through.
TEST(EngineChoice, WithoutANameTheFirstOfTheTableFoundAnywhereIsTaken) {
    TempDir first, second;
    auto engine_in = [](const TempDir& folder, const char* name) {
        write_file(folder.file(name), "#!/bin/sh\n");
        chmod(folder.file(name).c_str(), 0755);
    };
    engine_in(first, "woof");
    engine_in(second, "dsda-doom");
    engine_in(second, "crispy-doom");
    EngineChoice choice = find_engine("", {first.path(), second.path()});
    ASSERT_NE(choice.engine, nullptr);
    EXPECT_STREQ(choice.engine->name, "crispy-doom");
    EXPECT_EQ(choice.program, second.file("crispy-doom"));
    fs::remove(second.file("crispy-doom"));
    EXPECT_EQ(find_engine("", {first.path(), second.path()}).program, second.file("dsda-doom"));
    fs::remove(second.file("dsda-doom"));
    EXPECT_EQ(find_engine("", {first.path(), second.path()}).program, first.file("woof"));
}

// Debian 12 has no prboom-plus program: the package installs dsda-doom.
TEST(EngineChoice, PrboomPlusIsDsdaDoomWhereOnlyThatIsThere) {
    TempDir folder;
    // The first pass has only dsda-doom in the folder, the second adds prboom-plus. The engine
    // chosen is prboom-plus both times, so its own words and config name are used whichever
    // program runs.
    for (const char* name : {"dsda-doom", "prboom-plus"}) {
        write_file(folder.file(name), "#!/bin/sh\n");
        chmod(folder.file(name).c_str(), 0755);
        EngineChoice choice = find_engine("prboom-plus", {folder.path()});
        ASSERT_NE(choice.engine, nullptr) << choice.missing;
        EXPECT_STREQ(choice.engine->name, "prboom-plus");
        EXPECT_EQ(choice.program, folder.file(name)) << "its own name first";
    }
}

TEST(EngineChoice, ANamedEngineOrWhyThereIsNone) {
    TempDir folder;
    for (const char* name : {"woof", "not-executable", "game"}) write_file(folder.file(name), "#!/bin/sh\n");
    chmod(folder.file("woof").c_str(), 0755);
    chmod(folder.file("game").c_str(), 0755);
    // "MZ" is the signature at the start of a DOS program. The same file gives two answers below:
    // by its bare name it is passed over in the search and counts as missing, by its full path the
    // message says what it is.
    write_file(folder.file("dsda-doom"), "MZ" + std::string(62, '\0'));
    chmod(folder.file("dsda-doom").c_str(), 0755);
    const struct {
        std::string named;
        std::string program;  // empty: none
        std::string missing;
    } cases[] = {
        {"woof", folder.file("woof"), ""},
        {folder.file("woof"), folder.file("woof"), ""},
        {"crispy-doom", "", "BRK2LNCH_ENGINE: no program crispy-doom"},
        {"/nowhere/woof", "", "BRK2LNCH_ENGINE: no program /nowhere/woof"},
        {"dsda-doom", "", "BRK2LNCH_ENGINE: no program dsda-doom"},
        {folder.file("dsda-doom"), "",
         "BRK2LNCH_ENGINE: " + folder.file("dsda-doom") + " is a DOS program, not an engine"},
        {"bin/woof", "", "BRK2LNCH_ENGINE: bin/woof is neither an engine's name nor an absolute path"},
        {folder.file("game"), "",
         "BRK2LNCH_ENGINE: game is not an engine the launcher knows (chocolate-doom, crispy-doom, dsda-doom, "
         "prboom-plus or woof)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        EngineChoice choice = find_engine(c.named, {folder.path()});
        // Both are compared in each case, so a program found must come with no message, and a
        // message with no program.
        EXPECT_EQ(choice.program, c.program);
        EXPECT_EQ(choice.missing, c.missing);
    }
    EXPECT_EQ(find_engine("", {folder.path() + "/none"}).missing,
              "no doom2.exe in this folder, and no DOOM engine installed (Debian packages chocolate-doom, "
              "crispy-doom, dsda-doom, woof-doom)");
}

TEST(Iwad, DoomIIFirstInTheGameFolderThenInTheWadFoldersThenFreedoom) {
    TempDir game, first, second, files;
    fs::path old_directory = fs::current_path();
    ASSERT_EQ(chdir(game.path().c_str()), 0);
    // The name counts before the place: all places are searched for doom2.wad, in any case, before
    // freedoom2.wad is considered. A file path ending in '/' makes a folder of that name.
    const struct {
        const char* name;
        std::vector<std::string> files;  // under game/, first/, second/, files/
        std::string found;
    } cases[] = {
        {"nothing", {}, ""},
        {"freedoom2 only", {"second/freedoom2.wad"}, "second/freedoom2.wad"},
        {"doom2 in a later folder before freedoom2 in an earlier one",
         {"first/freedoom2.wad", "second/DOOM2.WAD"},
         "second/DOOM2.WAD"},
        {"the first folder's", {"first/Doom2.wad", "second/doom2.wad"}, "first/Doom2.wad"},
        {"the game folder's, in any case", {"game/DOOM2.wad", "first/doom2.wad"}, "game/DOOM2.wad"},
        {"a folder of that name is no IWAD", {"first/doom2.wad/", "second/freedoom2.wad"}, "second/freedoom2.wad"},
        {"a folder of that name in the game folder hides no file of it",
         {"game/doom2.wad/", "game/DOOM2.WAD", "first/doom2.wad"},
         "game/DOOM2.WAD"},
        {"an entry that is the file itself, in any case",
         {"files/Doom2.WAD", "first/freedoom2.wad"},
         "files/Doom2.WAD"},
        {"an entry that is a file of another name", {"files/game.wad"}, ""},
    };
    std::map<std::string, std::string> roots = {
        {"game", game.path()}, {"first", first.path()}, {"second", second.path()}, {"files", files.path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All four folders are emptied, subfolders too, so that no case finds an IWAD of the one
        // before.
        for (const TempDir* folder : {&game, &first, &second, &files})
            for (const auto& entry : fs::directory_iterator(folder->path())) fs::remove_all(entry.path());
        for (const std::string& file : c.files) {
            // Splits at the first '/': "second/DOOM2.WAD" becomes the second folder's path with
            // "/DOOM2.WAD" after it.
            std::string path = roots[file.substr(0, file.find('/'))] + file.substr(file.find('/'));
            // The cast gives both arms of the conditional the type void, which it needs to
            // compile.
            path.back() == '/' ? (void)fs::create_directory(path) : write_file(path, "IWAD");
        }
        std::string expected =
            c.found.empty() ? "" : roots[c.found.substr(0, c.found.find('/'))] + c.found.substr(c.found.find('/'));
        // The last two entries are files instead of folders. Doom2.WAD exists only in the case
        // that makes it; game.wad is refused for its name even where it exists.
        EXPECT_EQ(find_iwad({first.path(), second.path(), files.file("Doom2.WAD"), files.file("game.wad")}), expected);
    }
    fs::current_path(old_directory);
}

// Then the player's own folder for them, where the engines look too.
TEST(IwadFolders, TheEnvironmentsFoldersBeforeTheSystemsOnlyAbsoluteOnes) {
    std::map<std::string, std::string> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME"})
        if (const char* value = std::getenv(name)) saved[name] = value;
    setenv("HOME", "/home/player", 1);
    unsetenv("XDG_DATA_HOME");
    setenv("DOOMWADDIR", "/wads", 1);
    // Split at the colons, this gives "/a", "relative", an empty piece and "/b/c.wad". The
    // relative and the empty one are dropped, and the .wad stays because an entry may be a file.
    setenv("DOOMWADPATH", "/a:relative::/b/c.wad", 1);
    EXPECT_EQ(iwad_folders(), (Words{"/wads", "/a", "/b/c.wad", "/home/player/.local/share/games/doom",
                                     "/usr/share/games/doom", "/usr/local/share/games/doom"}));
    unsetenv("DOOMWADDIR");
    unsetenv("DOOMWADPATH");
    setenv("XDG_DATA_HOME", "/data", 1);
    // XDG_DATA_HOME takes the place of HOME's .local/share and is not added to it: HOME is still
    // set here, but its folder is no longer listed.
    EXPECT_EQ(iwad_folders(), (Words{"/data/games/doom", "/usr/share/games/doom", "/usr/local/share/games/doom"}));
    for (const char* name : {"HOME", "XDG_DATA_HOME"})
        saved.count(name) ? setenv(name, saved[name].c_str(), 1) : unsetenv(name);
}

TEST(ConfigValues, EachValueReplacedWhereItsNameStandsEveryOtherByteKept) {
    using Values = std::vector<std::pair<std::string, std::string>>;
    const Values four = {{"sfx_volume", "3"}, {"music_volume", "12"}, {"use_mouse", "0"}, {"use_joystick", "1"}};
    // A value is exchanged within its line, so the padding before it and a space after it stay,
    // and a longer one such as 12 for 8 just makes the line longer. A last line without a line end
    // stays so, unless keys are added after it. An empty file gives no line end to copy, so LF is
    // used. A key that stands twice is changed in both places.
    const struct {
        const char* name;
        std::string before, after;
    } cases[] = {
        {"an engine's padded LF file",
         "sfx_volume                    8\nmusic_volume                  8\nuse_mouse                     1\n"
         "use_joystick                  0\n",
         "sfx_volume                    3\nmusic_volume                  12\nuse_mouse                     0\n"
         "use_joystick                  1\n"},
        {"DOS's TABs and CR LF; other keys, comments and an unknown line kept",
         "; mine\r\nmouse_sensitivity\t\t5\r\nuse_joystick\t\t0\r\nsfx_volume\t8 \r\nmusic_volume 8\r\n"
         "unknown 7\r\nuse_mouse\t1",
         "; mine\r\nmouse_sensitivity\t\t5\r\nuse_joystick\t\t1\r\nsfx_volume\t3 \r\nmusic_volume 12\r\n"
         "unknown 7\r\nuse_mouse\t0"},
        {"missing keys added with the file's line end", "screenblocks 11\r\nsfx_volume 8",
         "screenblocks 11\r\nsfx_volume 3\r\nmusic_volume 12\r\nuse_mouse 0\r\nuse_joystick 1\r\n"},
        {"an empty file", "", "sfx_volume 3\nmusic_volume 12\nuse_mouse 0\nuse_joystick 1\n"},
        {"a key without a value, a name that only begins like one, twice the same key",
         "sfx_volume\nsfx_volume_x 8\nmusic_volume 1\nmusic_volume 2\nuse_mouse 1\nuse_joystick 0\n",
         "sfx_volume 3\nsfx_volume_x 8\nmusic_volume 12\nmusic_volume 12\nuse_mouse 0\nuse_joystick 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with_config_values(c.before, four), c.after);
    }
}

}  // namespace
