// SPDX-License-Identifier: GPL-2.0-or-later
// Program start on Windows, under wine: a Windows doom2.exe runs as itself
// with its words intact, what is not a program (or is a batch file) does
// not start, and a DOS-only doom2.exe goes to the dosbox.exe that the PATH
// and PATHEXT find; where the folder has no doom2.exe, an installed
// engine's .exe found there plays, with a config of its own kept beside.
#include "exec/exec.h"
#include "exec/system.h"
#include "hosts/headless/headless_host.h"
#include "launch/engines.h"
#include "launch/launch.h"
#include "pc/pc.h"
#include "pc/wide_text.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using Words = std::vector<std::string>;

// The stand-in's record of its words, one a line.
Words recorded_words(const std::string& folder) {
    Words words;
    std::string text = read_file(folder + "/game-arguments.txt"), word;
    for (char c : text) {
        if (c != '\n') {
            word += c;
            continue;
        }
        words.push_back(word);
        word.clear();
    }
    return words;
}

void set_variable(const char* name, const std::string& value) {
    _wputenv_s(pc::wide_text(name).c_str(), pc::wide_text(value).c_str());
}

class WindowsStart : public ::testing::Test {
protected:
    void SetUp() override {
        pc::install_host(&host);
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override {
        std::filesystem::current_path(old_directory);
        set_variable("PATH", old_path);
    }
    void copy_stand_in(const std::string& to) { std::filesystem::copy_file(STAND_IN_GAME_EXE, to); }
    // `bin` as the PATH's one absolute folder, as Windows writes it.
    void path_with(const TempDir& bin) {
        std::string windows_bin = bin.path();
        std::replace(windows_bin.begin(), windows_bin.end(), '/', '\\');
        set_variable("PATH", ".;C:\\no-such-folder;" + windows_bin);
        set_variable("PATHEXT", ".COM;.EXE;.BAT");
    }

    headless::HeadlessHost host{headless::Script{}};
    std::filesystem::path old_directory = std::filesystem::current_path();
    std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    TempDir dir;
};

TEST_F(WindowsStart, AWindowsProgramRunsAsItselfWithItsWordsIntact) {
    copy_stand_in(dir.file("doom2.exe"));
    EXPECT_FALSE(exec::is_dos_program("doom2.exe"));
    const Words words = {"doom2.exe", "-warp", "a b", "", "say \"hi\"", "C:\\dir\\"};
    exec::ProgramStart start = exec::run({"doom2.exe", words, {}});
    ASSERT_TRUE(start.started);
    EXPECT_EQ(recorded_words(dir.path()), Words(words.begin() + 1, words.end()));
    ASSERT_EQ(host.program_starts.size(), 1u);
    EXPECT_EQ(host.program_starts[0].path, dir.file("doom2.exe"));
}

TEST_F(WindowsStart, WhatIsNotAProgramDoesNotStart) {
    const struct {
        const char* name;
        const char* file;
        std::string contents;
    } cases[] = {
        {"text named doom2.exe", "doom2.exe", "not a program\r\n"},
        {"a batch file", "doom2.bat", "echo ran > game-arguments.txt\r\n"},
        {"no such file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.file != '\0') write_file(dir.file(c.file), c.contents);
        exec::ProgramStart start = exec::run({*c.file != '\0' ? c.file : "doom2.exe", {"doom2.exe"}, {}});
        EXPECT_FALSE(start.started);
        EXPECT_EQ(start.failure, exec::StartFailure::not_startable);
        EXPECT_FALSE(std::filesystem::exists(dir.file("game-arguments.txt")));
        if (*c.file != '\0') std::filesystem::remove(dir.file(c.file));
    }
}

// An MZ header and nothing after it: DOS's, with no PE header to follow.
std::string dos_only_program() {
    std::string header(64, '\0');
    header[0] = 'M';
    header[1] = 'Z';
    return header + "DOS code";
}

TEST_F(WindowsStart, ADosOnlyProgramRunsUnderTheDosboxThePathFinds) {
    write_file(dir.file("DOOM2.EXE"), dos_only_program());
    EXPECT_TRUE(exec::is_dos_program("DOOM2.EXE"));
    TempDir bin;
    copy_stand_in(bin.file("dosbox.exe"));
    // A relative entry (the game folder) is never looked in; the ending
    // comes from PATHEXT.
    path_with(bin);
    GameStart start = start_game_program(game_arguments());
    ASSERT_TRUE(start.started) << start.why;
    Words words = recorded_words(dir.path());
    ASSERT_EQ(words.size(), 12u);
    EXPECT_EQ(words[0], "-conf");
    EXPECT_FALSE(std::filesystem::exists(words[1]));  // the run's files are gone with it
    // The file system ignores case: the name as the launcher gives it.
    std::string dos_command = "doom2.exe";
    for (size_t i = 1; i < game_arguments().size(); ++i) dos_command += " " + game_arguments()[i];
    EXPECT_EQ(Words(words.begin() + 2, words.end()),
              Words({"-c", "mount -u c", "-c", "mount c " + dir.path(), "-c", "c:", "-c", dos_command, "-c", "exit"}));
}

// The emulator's answer is read whole, or cut short at either limit with its
// program ended (a slow one does not hold the launcher for its 30 s).
TEST_F(WindowsStart, ACapturedAnswerEndsAtItsSizeOrTimeLimit) {
    using exec::system::CaptureEnd;
    const struct {
        const char* answer;
        CaptureEnd end;
    } cases[] = {{"", CaptureEnd::whole}, {"long", CaptureEnd::too_long}, {"slow", CaptureEnd::too_slow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        set_variable("STAND_IN_ANSWER", c.answer);
        auto started = std::chrono::steady_clock::now();
        exec::system::Captured captured = exec::system::captured_output({STAND_IN_GAME_EXE, "-printconf"}, 4096, 1000);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(captured.end, c.end);
        if (c.end == CaptureEnd::whole) {
            EXPECT_EQ(captured.output, "stand-in game ran\r\n");  // its stdout in text mode
        } else if (c.end == CaptureEnd::too_long) {
            EXPECT_GT(captured.output.size(), 4096u);
        }
    }
    set_variable("STAND_IN_ANSWER", "");
}

// The game folder's freedoom2.wad is the IWAD; the config is made beside
// DEFAULT.CFG from its shared keys, then replaced when a value changes.
TEST_F(WindowsStart, AnEngineOnThePathPlaysWhereTheFolderHasNoDoom2) {
    write_file(dir.file("freedoom2.wad"), "IWAD");
    write_file(dir.file("DEFAULT.CFG"), "screenblocks 9\r\nsnd_channels 3\r\n");
    TempDir bin;
    copy_stand_in(bin.file("woof.exe"));
    path_with(bin);
    const Words arguments = game_arguments();
    GameStart start = start_game_program(game_arguments());
    ASSERT_TRUE(start.started) << start.why;
    Words expected = {"-iwad",  dir.file("freedoom2.wad"), "-config", dir.file("brk2lnch-woof.cfg"), "-complevel",
                      "vanilla"};
    expected.insert(expected.end(), arguments.begin() + 1, arguments.end());
    EXPECT_EQ(recorded_words(dir.path()), expected);
    EXPECT_EQ(read_file(dir.file("brk2lnch-woof.cfg")),
              "screenblocks 9\r\nsfx_volume " + std::to_string(launch_settings.sfx_volume) + "\r\nmusic_volume " +
                  std::to_string(launch_settings.music_volume) + "\r\n");
    int16_t saved = launch_settings.sfx_volume;
    launch_settings.sfx_volume = 4;
    ASSERT_TRUE(start_game_program(game_arguments()).started);
    launch_settings.sfx_volume = saved;
    EXPECT_EQ(read_file(dir.file("brk2lnch-woof.cfg")).substr(0, 30), "screenblocks 9\r\nsfx_volume 4\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5);  // no file of the update left
}

}  // namespace
