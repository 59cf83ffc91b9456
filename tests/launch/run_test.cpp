// SPDX-License-Identifier: GPL-2.0-or-later
// The whole Run path on the headless host: R, the banner, the cleared screen,
// the game (a stand-in script), "Press any key continue...", a key, and the
// menu again or the end.
#include "game_folder.h"

#include "pc/keyboard_table.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

using headless::ScreenDump;

constexpr uint64_t RUN_AT = 1000;     // the menu's opening animation is over
constexpr uint64_t IN_PAUSE = 3000;   // banner typed (1340 ms), game not yet started
constexpr uint64_t GAME_OVER = 9000;  // banner, pause and game are over
const std::string PROMPT = "Press any key continue...";
const std::string GAME_ARGUMENTS = "-file\nbrakmoo2.wad\n-warp\n1\n-skill\n1\n";
const std::string UPDATED_CONFIG = launched_config();

// The rows of a dump that show anything, from 1.
std::vector<int> rows_in_use(const ScreenDump& dump) {
    std::vector<int> rows;
    for (int r = 1; r <= 25; ++r)
        if (!trimmed(dump.row(r)).empty()) rows.push_back(r);
    return rows;
}

class RunPath : public ::testing::Test {
protected:
    void SetUp() override {
        write_standard_data_file(folder.path());
        write_file(folder.file("DEFAULT.CFG"), doom_default_config());
        setenv(GAME_MARK_VARIABLE, "from the launcher", 1);
    }
    void TearDown() override { unsetenv(GAME_MARK_VARIABLE); }

    std::string record(const char* name) const { return read_file(folder.file(name)); }

    TempDir folder;
};

headless::Script run_and_come_back() {
    headless::Script script;
    script.dump(RUN_AT - 100, "menu")
        .tap(RUN_AT, pc::PcKey::R)
        .dump(IN_PAUSE, "banner")
        .dump(GAME_OVER, "game-over")
        .tap(GAME_OVER + 100, pc::PcKey::Space)
        .dump(GAME_OVER + 2000, "menu-again");
    return script;
}

TEST_F(RunPath, HowEverTheGameEndsThePlayerComesBackToTheMenu) {
    for (const char* ending : {"exit 0", "exit 3", "kill -KILL $$"}) {
        SCOPED_TRACE(ending);
        write_stand_in_game(folder.file("doom2.exe"), folder.path(), ending);
        LauncherRun run = run_launcher({"-skip"}, run_and_come_back(), folder.path());

        ASSERT_EQ(run.program_starts.size(), 1u);
        EXPECT_EQ(run.program_starts[0].path, folder.path() + "/doom2.exe");
        EXPECT_EQ(run.program_starts[0].arguments,
                  (std::vector<std::string>{"doom2.exe", "-file", "brakmoo2.wad", "-warp", "1", "-skill", "1"}));
        EXPECT_EQ(record(GAME_ARGUMENTS_RECORD), GAME_ARGUMENTS);
        EXPECT_EQ(record(GAME_DIRECTORY_RECORD), folder.path() + "\n");
        EXPECT_EQ(record(GAME_MARK_RECORD), "from the launcher\n");
        // The game found the update complete on disk.
        EXPECT_EQ(record(GAME_CONFIG_RECORD), UPDATED_CONFIG);

        // The banner alone in the pause before the game, in yellow.
        const ScreenDump& banner = run.dumps.at("banner");
        EXPECT_LT(banner.at_ms, run.program_starts[0].at_ms);
        EXPECT_EQ(rows_in_use(banner), std::vector<int>{13});
        EXPECT_EQ(trimmed(banner.row(13)), std::string(28, ' ') + "Running Brakmoor......");
        EXPECT_EQ(banner.foreground.substr(12 * 81 + 28, 22), std::string(22, 'E'));

        // The prompt on the cleared light grey on black screen, where the game
        // left the cursor; the pointer stays hidden.
        const ScreenDump& after_game = run.dumps.at("game-over");
        EXPECT_EQ(rows_in_use(after_game), std::vector<int>{1});
        EXPECT_EQ(trimmed(after_game.row(1)), PROMPT);
        EXPECT_EQ(after_game.foreground.substr(0, PROMPT.size()), std::string(PROMPT.size(), '7'));
        EXPECT_EQ(after_game.background.substr(0, PROMPT.size()), std::string(PROMPT.size(), '0'));
        EXPECT_EQ(after_game.cursor_column, static_cast<int>(PROMPT.size()) + 1);
        EXPECT_FALSE(after_game.pointer_visible);

        // After the key the menu is drawn again and waits: the launcher has not ended.
        const ScreenDump& menu_again = run.dumps.at("menu-again");
        EXPECT_FALSE(rows_in_use(run.dumps.at("menu")).empty());
        EXPECT_EQ(menu_again.characters, run.dumps.at("menu").characters);
        EXPECT_EQ(menu_again.foreground, run.dumps.at("menu").foreground);
        EXPECT_TRUE(menu_again.pointer_visible);
        EXPECT_EQ(menu_again.cursor_shape, 0);
        EXPECT_EQ(run.exit_code, headless::EXIT_SCRIPT_SPENT);
    }
}

// Only the three cells of "Run" answer a click; a click and R in the same
// pass run the game once.
TEST_F(RunPath, RunCellsAndTheKeyStartOneGame) {
    write_stand_in_game(folder.file("doom2.exe"), folder.path());
    const struct {
        const char* name;
        int click_column;  // 0: none
        bool key;
        size_t starts;
    } cases[] = {
        {"click on [", 70, false, 0}, {"click on R", 71, false, 1},          {"click on n", 73, false, 1},
        {"click on ]", 74, false, 0}, {"click and R together", 72, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless::Script script;
        script.mouse(RUN_AT, c.click_column, 24, 1);
        if (c.key) script.tap(RUN_AT, pc::PcKey::R);
        script.mouse(RUN_AT + 100, c.click_column, 24, 0).tap(GAME_OVER, pc::PcKey::Space);
        LauncherRun run = run_launcher({"-skip", "-1"}, script, folder.path());
        EXPECT_EQ(run.program_starts.size(), c.starts);
        EXPECT_EQ(run.exit_code, c.starts == 1 ? 0 : headless::EXIT_SCRIPT_SPENT);
    }
}

TEST_F(RunPath, UnderRunOnceTheKeyEndsTheLauncherWithItsFarewell) {
    write_stand_in_game(folder.file("doom2.exe"), folder.path(), "exit 5");
    headless::Script script;
    script.tap(RUN_AT, pc::PcKey::R).tap(GAME_OVER, pc::PcKey::Space);
    LauncherRun run = run_launcher({"-skip", "-1"}, script, folder.path());

    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.program_starts.size(), 1u);
    EXPECT_EQ(trimmed(run.final_screen.row(1)), "QKM Brakmoor Launcher");
    EXPECT_EQ(trimmed(run.final_screen.row(2)), "DRX Brakmoor for id Software's DOOM");
    EXPECT_TRUE(run.keyboard_vector_restored);
}

TEST_F(RunPath, WithoutDefaultCfgTheGameStillRunsAndTheScreenSaysWhy) {
    std::filesystem::remove(folder.file("DEFAULT.CFG"));
    write_stand_in_game(folder.file("doom2.exe"), folder.path());
    LauncherRun run = run_launcher({"-skip"}, run_and_come_back(), folder.path());

    EXPECT_EQ(record(GAME_ARGUMENTS_RECORD), GAME_ARGUMENTS);
    EXPECT_FALSE(std::filesystem::exists(folder.file("DEFAULT.CFG")));
    const ScreenDump& after_game = run.dumps.at("game-over");
    EXPECT_EQ(rows_in_use(after_game), (std::vector<int>{1, 2}));
    EXPECT_EQ(trimmed(after_game.row(1)), "DEFAULT.CFG not saved: No such file or directory");
    EXPECT_EQ(trimmed(after_game.row(2)), PROMPT);
}

}  // namespace
