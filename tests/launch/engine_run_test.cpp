// SPDX-License-Identifier: GPL-2.0-or-later
// The whole Run path with an engine in doom2.exe's place, on the headless
// host: two Runs that keep the engine's config, and the starts that fail
// with one line of why. Where the machine's own engines and IWADs must be out
// of sight, the launcher's process gets a mount namespace with those folders
// empty (which needs root; the test is skipped without it).
#include "game_folder.h"

#include "pc/keyboard_table.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using headless::ScreenDump;

constexpr uint64_t RUN_AT = 1000;
constexpr uint64_t GAME_OVER = 9000;
constexpr int CANNOT_HIDE = 118;  // the launcher's process could not hide the folders
const std::string PROMPT = "Press any key continue...";

// Run in the launcher's process: each folder that exists shows empty there.
std::function<void()> hiding(std::vector<std::string> folders) {
    return [folders] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            std::_Exit(CANNOT_HIDE);
        for (const std::string& folder : folders)
            if (fs::is_directory(folder) && mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr) != 0)
                std::_Exit(CANNOT_HIDE);
    };
}

class EngineRun : public ::testing::Test {
protected:
    void SetUp() override {
        write_standard_data_file(game.path());
        write_file(game.file("DEFAULT.CFG"), doom_default_config());
        for (const char* name : {"PATH", "BRK2LNCH_ENGINE", "DOOMWADDIR", "DOOMWADPATH", "HOME", "XDG_STATE_HOME"})
            if (const char* value = std::getenv(name)) saved[name] = value;
        setenv("PATH", (engines.path() + ":/usr/bin:/bin").c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        unsetenv("BRK2LNCH_ENGINE");
        unsetenv("DOOMWADDIR");
        unsetenv("DOOMWADPATH");
    }
    void TearDown() override {
        for (const char* name : {"PATH", "BRK2LNCH_ENGINE", "DOOMWADDIR", "DOOMWADPATH", "HOME", "XDG_STATE_HOME"})
            saved.count(name) ? setenv(name, saved[name].c_str(), 1) : unsetenv(name);
    }
    // A stand-in engine that notes each start's arguments and, as an engine
    // does on exit, rewrites its config in an order of its own with LF line
    // ends; on its first start the player changed the screen size in it.
    void write_engine(const char* name) {
        write_file(engines.file(name),
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$@\" -- >> '" +
                       engines.file("arguments.txt") +
                       "'\n"
                       "while [ \"$1\" != -config ]; do shift; done\n"
                       "[ -e '" +
                       engines.file("played") +
                       "' ] && size=$(grep '^screenblocks' \"$2\") || size='screenblocks 11'\n"
                       "touch '" +
                       engines.file("played") +
                       "'\n"
                       "{ echo \"$size\"; tr -d '\\r' < \"$2\" | grep -v '^screenblocks' | sort; } > \"$2.new\"\n"
                       "mv \"$2.new\" \"$2\"\n");
        chmod(engines.file(name).c_str(), 0755);
    }
    std::vector<std::string> engine_configs() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(game.path()))
            if (entry.path().filename().string().starts_with("brk2lnch-")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir game, engines, home;
    std::map<std::string, std::string> saved;
};

// Without doom2.exe, the first engine of the table found (the PATH's, before
// the machine's own in /usr/games); after the game the launcher goes on as
// after doom2.exe, and DEFAULT.CFG is updated byte for byte as before.
TEST_F(EngineRun, TwoRunsKeepTheEnginesConfigAndTheFourValuesFollowTheMenu) {
    write_engine("chocolate-doom");
    write_file(game.file("doom2.wad"), "IWAD");
    headless::Script script;
    script.tap(RUN_AT, pc::PcKey::R)
        .dump(GAME_OVER, "first-game-over")
        .tap(GAME_OVER + 100, pc::PcKey::Space)
        .click(GAME_OVER + 3000, 41, 5)   // sound volume down: 14
        .click(GAME_OVER + 3200, 44, 11)  // Joystick
        .tap(GAME_OVER + 4000, pc::PcKey::R)
        .dump(2 * GAME_OVER + 4000, "second-game-over")
        .tap(2 * GAME_OVER + 4100, pc::PcKey::Space);
    LauncherRun run = run_launcher({"-skip"}, script, game.path());

    ASSERT_EQ(run.program_starts.size(), 2u);
    EXPECT_EQ(run.program_starts[1].path, engines.file("chocolate-doom"));
    EXPECT_EQ(trimmed(run.dumps.at("first-game-over").row(1)), PROMPT);
    EXPECT_EQ(trimmed(run.dumps.at("second-game-over").row(1)), PROMPT);
    EXPECT_EQ(run.exit_code, headless::EXIT_SCRIPT_SPENT) << "the menu came back and waits";
    std::string once = "-iwad\n" + game.file("doom2.wad") + "\n-config\n" + game.file("brk2lnch-chocolate-doom.cfg") +
                       "\n-extraconfig\n" + game.file("brk2lnch-chocolate-doom-extra.cfg") +
                       "\n-file\nbrakmoo2.wad\n-warp\n1\n-skill\n1\n--\n";
    EXPECT_EQ(read_file(engines.file("arguments.txt")), once + once);

    std::string config = read_file(game.file("brk2lnch-chocolate-doom.cfg"));
    // The change made in the first game is still there after the second.
    EXPECT_EQ(config.substr(0, config.find('\n')), "screenblocks 11") << config;
    // Made from DEFAULT.CFG as the first Run's update left it, then by name.
    for (const char* line : {"\nsfx_volume 14 \n", "\nmusic_volume 15 \n", "\nuse_mouse 0 \n", "\nuse_joystick 1 \n",
                             "\nkey_right\t\t77\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << config;
    EXPECT_EQ(config.find('\r'), std::string::npos);
    EXPECT_EQ(read_file(game.file("DEFAULT.CFG")),
              with_lines(launched_config(), {{2, "sfx_volume 14 \n"}, {19, "use_joystick 1 \r\n"}}));
    EXPECT_EQ(engine_configs(),
              (std::vector<std::string>{"brk2lnch-chocolate-doom-extra.cfg", "brk2lnch-chocolate-doom.cfg"}));
}

// A game folder that takes no files (mounted read-only for the launcher
// here): the engine's config goes under XDG_STATE_HOME, in a folder named
// for this game folder, and is used from there.
TEST_F(EngineRun, AFolderThatTakesNoFilesHasTheConfigUnderXdgStateHome) {
    write_engine("woof");
    setenv("BRK2LNCH_ENGINE", "woof", 1);
    write_file(game.file("doom2.wad"), "IWAD");
    TempDir state;
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    std::string folder = game.path();
    auto read_only = [folder] {
        hiding({})();
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            std::_Exit(CANNOT_HIDE);
    };
    headless::Script script;
    script.tap(RUN_AT, pc::PcKey::R).dump(GAME_OVER, "game-over");
    LauncherRun run = run_launcher({"-skip"}, script, game.path(), {}, read_only);
    if (run.exit_code == CANNOT_HIDE) GTEST_SKIP() << "no mount namespace for a read-only game folder";

    ASSERT_EQ(run.program_starts.size(), 1u);
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(state.file("brk2lnch"))) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    std::string name = kept[0].filename();
    std::string prefix = fs::path(game.path()).filename().string() + "-";
    EXPECT_TRUE(name.starts_with(prefix) && name.size() == prefix.size() + 16) << name;
    std::string config = kept[0] / "brk2lnch-woof.cfg";
    EXPECT_NE(read_file(config).find("sfx_volume 15\n"), std::string::npos) << read_file(config);
    const std::vector<std::string>& words = run.program_starts[0].arguments;
    EXPECT_EQ(std::find(words.begin(), words.end(), "-config")[1], config);
    EXPECT_TRUE(engine_configs().empty());
    const ScreenDump& after = run.dumps.at("game-over");
    EXPECT_EQ(trimmed(after.row(1)), "DEFAULT.CFG not saved: Read-only file system");
    EXPECT_EQ(trimmed(after.row(2)), PROMPT);
}

// Each says why on one line, then takes doom2.exe's failed start: the error,
// the end with 1, DEFAULT.CFG updated, and no config of an engine written.
TEST_F(EngineRun, WithoutAnEngineOrGameDataTheStartFailsWithOneLine) {
    const struct {
        const char* name;
        std::string engine_named;  // empty: none
        bool stand_in_engine;
        std::vector<std::string> hidden;
        std::string why;
    } cases[] = {
        {"no engine and no doom2.exe, even with a doom2.exe on the PATH",
         "",
         false,
         {"/usr/games"},
         "no doom2.exe in this folder, and no DOOM engine installed (Debian packages chocolate-doom, crispy-doom, "
         "dsda-doom, woof-doom)"},
        {"no IWAD",
         "",
         true,
         {"/usr/share/games/doom", "/usr/local/share/games/doom"},
         "no DOOM II game data: put doom2.wad in this folder, or install freedoom"},
        {"an engine named that is not there", "/nowhere/woof", false, {}, "BRK2LNCH_ENGINE: no program /nowhere/woof"},
        {"an engine named that the launcher does not know",
         "my-port",
         true,
         {},
         "BRK2LNCH_ENGINE: my-port is not an engine the launcher knows (chocolate-doom, crispy-doom, dsda-doom, "
         "prboom-plus or woof)"},
        {"a DOS program named",
         engines.file("woof"),
         false,
         {},
         "BRK2LNCH_ENGINE: " + engines.file("woof") + " is a DOS program, not an engine"},
    };
    write_stand_in_game(engines.file("doom2.exe"), engines.path());
    write_file(engines.file("woof"), "MZ" + std::string(62, '\0'));
    chmod(engines.file("woof").c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(engines.file("chocolate-doom"));
        if (c.stand_in_engine) write_engine("chocolate-doom");
        !c.engine_named.empty() ? setenv("BRK2LNCH_ENGINE", c.engine_named.c_str(), 1) : unsetenv("BRK2LNCH_ENGINE");
        write_file(game.file("DEFAULT.CFG"), doom_default_config());
        headless::Script script;
        script.tap(RUN_AT, pc::PcKey::R);
        LauncherRun run = run_launcher({"-skip"}, script, game.path(), {}, hiding(c.hidden));
        if (run.exit_code == CANNOT_HIDE) GTEST_SKIP() << "no mount namespace for hiding the machine's folders";

        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.program_starts.empty());
        // A line longer than the screen goes on on the next row.
        bool two_rows = c.why.size() > 80;
        EXPECT_EQ(trimmed(run.final_screen.row(1) + (two_rows ? run.final_screen.row(2) : "")), c.why);
        int error_row = two_rows ? 3 : 2;
        EXPECT_EQ(trimmed(run.final_screen.row(error_row)), "error running doom2.exe!");
        EXPECT_EQ(read_file(game.file("DEFAULT.CFG")), launched_config());
        EXPECT_TRUE(engine_configs().empty());
        EXPECT_FALSE(fs::exists(engines.file(GAME_ARGUMENTS_RECORD)));
        EXPECT_FALSE(fs::exists(engines.file("arguments.txt")));
        EXPECT_TRUE(run.keyboard_vector_restored);
    }
}

}  // namespace
