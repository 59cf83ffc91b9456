// SPDX-License-Identifier: GPL-2.0-or-later
// A DOS doom2.exe under the real DOSBox, with SDL's dummy drivers: what the
// program sees (its command tail, DEFAULT.CFG, its folder as C:), the way
// back to the menu, and the starts that cannot happen.
#include "game_folder.h"

#include "exec/exec.h"
#include "hosts/headless/headless_host.h"
#include "launch/launch.h"
#include "pc/keyboard_table.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace {

using Words = std::vector<std::string>;

constexpr const char* RECORD = "RECORD.TXT";  // what the stand-in writes
constexpr uint64_t RUN_AT = 1000;
constexpr uint64_t GAME_OVER = 9000;

// What the stand-in saw: its command tail and the DEFAULT.CFG in its folder.
struct StandInRecord {
    std::string tail;
    std::string config;
};

std::optional<StandInRecord> read_record(const std::string& folder) {
    if (!std::filesystem::exists(folder + "/" + RECORD)) return std::nullopt;
    std::string bytes = read_file(folder + "/" + RECORD);
    size_t count = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    if (bytes.size() < count + 2 || bytes[count + 1] != '\r') return StandInRecord{"(no CR after the tail)", bytes};
    return StandInRecord{bytes.substr(1, count), bytes.substr(count + 2)};
}

std::string tail_of(const Words& words) {
    std::string tail;
    for (size_t i = 1; i < words.size(); ++i) tail += " " + words[i];
    return tail;
}

void put_stand_in(const std::string& file) {
    std::filesystem::copy_file(DOS_STAND_IN, file, std::filesystem::copy_options::overwrite_existing);
    chmod(file.c_str(), 0644);  // a DOS program needs no execute bit
}

// Sets environment variables for a test's life; an empty value removes one.
class Environment {
public:
    void set(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value.empty())
            unsetenv(name.c_str());
        else
            setenv(name.c_str(), value.c_str(), 1);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// DOSBox with no window and no sound, its own files in a home of the test's,
// the run's files in a temporary folder that must be empty after each run.
class DosRun : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("SDL_VIDEODRIVER", "dummy");
        environment.set("SDL_AUDIODRIVER", "dummy");
        environment.set("HOME", home.path());
        environment.set("TMPDIR", temporary.path());
        environment.set("BRK2LNCH_DOSBOX", "");
    }

    // A game folder of this name with the stand-in as `program`.
    std::string game_folder(const std::string& name, const std::string& program = "doom2.exe") {
        std::string folder = games.file(name);
        std::filesystem::create_directories(folder);
        put_stand_in(folder + "/" + program);
        return folder;
    }

    bool temporary_empty() const { return std::filesystem::is_empty(temporary.path()); }

    // A shell script in DOSBox's place (BRK2LNCH_DOSBOX): `printconf` answers
    // -printconf, `run` is the run. Its arguments go to DOSBOX_ARGUMENTS.
    void stand_in_dosbox(const std::string& printconf, const std::string& run) {
        std::string script = stand_ins.file("dosbox");
        write_file(script, "#!/bin/sh\nif [ \"$1\" = -printconf ]; then\n" + printconf + "\nexit 0\nfi\n" +
                               "printf '%s\\n' \"$@\" > '" + stand_ins.file(DOSBOX_ARGUMENTS) + "'\n" + run + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        environment.set("BRK2LNCH_DOSBOX", script);
    }
    std::string dosbox_arguments() const { return read_file(stand_ins.file(DOSBOX_ARGUMENTS)); }

    static constexpr const char* DOSBOX_ARGUMENTS = "dosbox-arguments.txt";
    Environment environment;
    TempDir home, temporary, games, stand_ins;
};

// In this process, on the headless host, from inside the folder.
class DosProgramStart : public DosRun {
protected:
    void SetUp() override {
        DosRun::SetUp();
        pc::install_host(&host);
    }
    void TearDown() override { std::filesystem::current_path(old_directory); }

    bool run_in(const std::string& folder, const Words& arguments) {
        std::filesystem::current_path(folder);
        host.program_starts.clear();
        GameStart start = start_game_program(arguments);
        failure = start.why;
        return start.started;
    }

    headless::HeadlessHost host{headless::Script{}};
    std::filesystem::path old_directory = std::filesystem::current_path();
    std::string failure;  // the last run's line for the player
};

TEST(DosProgramDetection, OnlyAWholeMzHeaderMakesADosProgram) {
    TempDir dir;
    const std::string rest_of_header(26, '\0');
    const struct {
        const char* name;
        std::string contents;  // "/": a directory
        bool dos;
    } cases[] = {
        {"ELF program",
         std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7) +
             std::string(57, '\0'),
         false},
        {"#! script", "#!/bin/sh\nexit 0\n" + rest_of_header, false},
        {"MZ", "MZ" + rest_of_header, true},
        {"ZM", "ZM" + rest_of_header, true},
        {"MZ header cut short", "MZ" + rest_of_header.substr(1), false},
        {"two-byte file", "MZ", false},
        {"empty file", "", false},
        {"directory", "/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = dir.file(c.name);
        if (c.contents == "/")
            std::filesystem::create_directory(file);
        else
            write_file(file, c.contents);
        EXPECT_EQ(exec::is_dos_program(file), c.dos);
    }
}

TEST(DosRunConfig, AddsDoomsSettingsWhereThePlayerLeftDosboxDefaults) {
    const std::string BOTH = "[cpu]\ncycles=max\n[render]\naspect=true\n";
    const struct {
        const char* name;
        std::string player;
        std::string added;  // the settings lines of the run's configuration
    } cases[] = {
        {"no configuration", "", BOTH},
        {"DOSBox's own first configuration", "[render]\naspect=false\n[cpu]\ncore=auto\ncycles=auto\n", BOTH},
        {"cycles chosen", "[cpu]\ncycles=fixed 20000\n", "[render]\naspect=true\n"},
        {"both chosen, other case and blanks", "[CPU]\n  Cycles = 30000\n[Render]\nASPECT=true\n", ""},
        {"the last line counts", "[cpu]\ncycles=40000\ncycles=auto\n", BOTH},
        {"comments and other sections", "#[cpu]\n[dosbox]\ncycles=5000\n[cpu]\n# cycles=5000\n", BOTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string config = exec::dos_run_config(c.player, doom_dosbox_settings());
        EXPECT_EQ(config.substr(config.find('\n') + 1), c.added);
    }
}

TEST_F(DosProgramStart, TheProgramGetsTheWordsANativeGameWould) {
    std::string folder = game_folder("plain");
    write_file(folder + "/DEFAULT.CFG", doom_default_config());
    const struct {
        LaunchSettings settings;
        const char* tail;
    } cases[] = {
        {{}, " -file brakmoo2.wad -warp 1 -skill 1"},
        {{.warp_level = 12, .skill = 3, .fast_monsters = 1}, " -file brakmoo2.wad -warp 12 -skill 3 -fast"},
        {{.skill = 2, .no_monsters = 1}, " -file brakmoo2.wad -warp 1 -skill 2 -nomonsters"},
        {{.warp_level = 30, .skill = 5, .no_monsters = 1, .fast_monsters = 1, .respawn_monsters = 1},
         " -file brakmoo2.wad -warp 30 -skill 5 -fast -respawn -nomonsters"},
    };
    for (const auto& c : cases) {
        launch_settings = c.settings;
        SCOPED_TRACE(game_command_line());
        std::filesystem::remove(folder + "/" + RECORD);
        ASSERT_TRUE(run_in(folder, game_arguments())) << failure;
        std::optional<StandInRecord> record = read_record(folder);
        ASSERT_TRUE(record);
        // The words a native doom2.exe gets as its arguments, blank-separated.
        EXPECT_EQ(record->tail, tail_of(game_arguments()));
        EXPECT_EQ(record->tail, c.tail);
        EXPECT_EQ(record->config, doom_default_config());
        EXPECT_TRUE(temporary_empty());
    }
    launch_settings = LaunchSettings{};
}

// A path MOUNT cannot take goes through a link of a plain name; DOS finds the
// program whatever the case of its name. The player's configuration comes
// before the run's: the folder's dosbox.conf, else the one DOSBox made.
// DOSBox overflows a buffer at a mount path of about 240 characters and a
// -conf path of about 460: a long folder and its dosbox.conf go through the
// link too.
TEST_F(DosProgramStart, AnyFolderAndAnyCaseOfTheName) {
    const std::string LONG_NAME(100, 'f');
    const std::string LONG_FOLDER =
        "long/" + LONG_NAME + "/" + LONG_NAME + "/" + LONG_NAME + "/" + LONG_NAME + "/" + LONG_NAME;
    const struct {
        std::string folder;
        const char* program;
        bool folder_config;
        bool linked;
    } cases[] = {
        {"plain", "doom2.exe", false, false},
        {"Brakmoor 2 'n' \"friends\"", "DOOM2.EXE", false, true},
        {"found_case_blind", "Doom2.Exe", true, false},
        {LONG_FOLDER, "doom2.exe", true, true},
    };
    const Words words = {"doom2.exe", "-file", "brakmoo2.wad", "-warp", "7"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string folder = game_folder(c.folder, c.program);
        // A player's AUTOEXEC that makes C: another folder does not misdirect the run.
        if (c.folder_config) write_file(folder + "/dosbox.conf", "[autoexec]\nmount c " + home.path() + "\nc:\n");
        ASSERT_TRUE(run_in(folder, words)) << failure;
        std::optional<StandInRecord> record = read_record(folder);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->tail, tail_of(words));
        EXPECT_TRUE(temporary_empty());

        ASSERT_EQ(host.program_starts.size(), 1u);
        const Words& dosbox = host.program_starts[0].arguments;
        ASSERT_GE(dosbox.size(), 5u);
        EXPECT_EQ(dosbox[3], "-conf");
        EXPECT_EQ(dosbox[4].rfind(temporary.path() + "/", 0), 0u) << dosbox[4];
        std::string drive_c = c.linked ? dosbox[4].substr(0, dosbox[4].rfind('/')) + "/game" : folder;
        EXPECT_EQ(dosbox[1], "-conf");
        if (c.folder_config)
            EXPECT_EQ(dosbox[2], drive_c + "/dosbox.conf");
        else
            EXPECT_EQ(dosbox[2].rfind(home.path() + "/.dosbox/", 0), 0u) << dosbox[2];
        std::string mount = "mount c " + drive_c;
        EXPECT_NE(std::find(dosbox.begin(), dosbox.end(), mount), dosbox.end()) << mount;
        EXPECT_NE(std::find(dosbox.begin(), dosbox.end(), std::string(c.program) + tail_of(words)), dosbox.end());
    }
}

// What DOSBox itself ends up with, asked from the player's AUTOEXEC (which
// runs once every configuration is read): a setting the player chose wins, a
// setting left at DOSBox's default gets the run's.
TEST_F(DosProgramStart, DosboxKeepsThePlayersChoicesAndTakesTheRunsForTheRest) {
    std::string folder = game_folder("plain");
    const std::string ASK = "[autoexec]\nmount d " + folder +
                            "\nconfig -get cpu cycles > d:\\CYCLES.TXT\nconfig -get render aspect > d:\\ASPECT.TXT\n";
    const struct {
        const char* name;
        std::string player;
        std::string cycles, aspect;
    } cases[] = {
        {"DOSBox's defaults", "[cpu]\ncycles=auto\n[render]\naspect=false\n", "max", "true"},
        {"cycles chosen", "[cpu]\ncycles=fixed 12345\n[render]\naspect=false\n", "fixed 12345", "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(folder + "/dosbox.conf", c.player + ASK);
        ASSERT_TRUE(run_in(folder, {"doom2.exe"})) << failure;
        EXPECT_EQ(read_file(folder + "/CYCLES.TXT"), c.cycles);
        EXPECT_EQ(read_file(folder + "/ASPECT.TXT"), c.aspect);
    }
}

// DOS takes a tail of 126 characters, and DOSBox's shell would read some
// characters as its own (a pipe, a redirection, a batch variable): neither is
// ever cut or changed, the start fails instead.
TEST_F(DosProgramStart, ACommandLineDosCannotTakeIsRefused) {
    std::string folder = game_folder("plain");
    const std::string TOO_LONG = "doom2.exe is a DOS program: its command line is over 126 characters";
    const std::string NOT_DOS = "doom2.exe is a DOS program: DOS cannot take its command line";
    const struct {
        const char* name;
        Words words;
        std::string failure;  // empty: it starts
    } cases[] = {
        // " -file " and a word: 7 + 119 = 126.
        {"126 characters", {"doom2.exe", "-file", std::string(119, 'w')}, ""},
        {"127 characters", {"doom2.exe", "-file", std::string(120, 'w')}, TOO_LONG},
        {"a pipe", {"doom2.exe", "-file", "a|b"}, NOT_DOS},
        {"a batch variable", {"doom2.exe", "-file", "%PATH%"}, NOT_DOS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder + "/" + RECORD);
        EXPECT_EQ(run_in(folder, c.words), c.failure.empty());
        EXPECT_EQ(failure, c.failure);
        std::optional<StandInRecord> record = read_record(folder);
        if (c.failure.empty()) {
            ASSERT_TRUE(record);
            EXPECT_EQ(record->tail, tail_of(c.words));
        } else {
            EXPECT_FALSE(record);
            EXPECT_TRUE(host.program_starts.empty());
        }
        EXPECT_TRUE(temporary_empty());
    }
}

// The whole launcher, as the player has it.
class DosRunPath : public DosRun {
protected:
    void SetUp() override {
        DosRun::SetUp();
        folder = game_folder("plain");
        write_standard_data_file(folder);
        write_file(folder + "/DEFAULT.CFG", doom_default_config());
    }
    std::string folder;
};

TEST_F(DosRunPath, TheProgramSeesTheNewConfigAndTheMenuComesBack) {
    for (bool run_once : {false, true}) {
        SCOPED_TRACE(run_once ? "-1" : "without -1");
        std::filesystem::remove(folder + "/" + RECORD);
        headless::Script script;
        script.dump(RUN_AT - 100, "menu").tap(RUN_AT, pc::PcKey::R).tap(GAME_OVER, pc::PcKey::Space);
        script.dump(GAME_OVER + 2000, "menu-again");
        Words options = run_once ? Words{"-skip", "-1"} : Words{"-skip"};
        LauncherRun run = run_launcher(options, script, folder);

        std::optional<StandInRecord> record = read_record(folder);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->tail, tail_of(game_arguments()));
        EXPECT_EQ(record->config, launched_config());
        EXPECT_EQ(run.program_starts.size(), 1u);
        if (run_once) {
            EXPECT_EQ(run.exit_code, 0);
            EXPECT_EQ(run.final_screen.row(1).substr(0, 21), "QKM Brakmoor Launcher");
        } else {
            EXPECT_EQ(run.exit_code, headless::EXIT_SCRIPT_SPENT);
            EXPECT_EQ(run.dumps.at("menu-again").characters, run.dumps.at("menu").characters);
        }
        EXPECT_TRUE(temporary_empty());
    }
}

// DOSBox that ends by a signal (an abort on its own buffer check, a crash)
// carried no game, or lost it: the start failed, and the player is told.
TEST_F(DosRunPath, ADosboxEndedByASignalIsAFailedStart) {
    stand_in_dosbox("exit 0", "kill -ABRT $$");
    headless::Script script;
    script.tap(RUN_AT, pc::PcKey::R);
    LauncherRun run = run_launcher({"-skip"}, script, folder);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.program_starts.size(), 1u);
    EXPECT_EQ(trimmed(run.final_screen.row(1)), "doom2.exe is a DOS program: DOSBox ended by signal 6 (Aborted)");
    EXPECT_EQ(trimmed(run.final_screen.row(2)), "error running doom2.exe!");
    EXPECT_EQ(read_file(folder + "/DEFAULT.CFG"), launched_config());
    EXPECT_TRUE(temporary_empty());
}

// Alive, or gone: a zombie no parent reaps yet counts as gone.
bool process_running(const std::string& pid) {
    std::string stat = read_file("/proc/" + pid + "/stat");
    size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.size() > name_end + 2 && stat[name_end + 2] != 'Z';
}

// DOSBox's answer naming the player's configuration is a file name: one that
// never stops, or whose output a child of its keeps open, is cut off, and
// the game starts without the player's configuration, with a line saying so.
TEST_F(DosRunPath, AnEndlessOrStuckConfigAnswerIsLeftOutAndTheGameStillStarts) {
    const std::string SLEEPER = stand_ins.file("sleeper.pid");
    const struct {
        const char* name;
        std::string printconf;
        std::string notice;
    } cases[] = {
        {"never stops writing", "yes | head -c 100000000",
         "DOSBox configuration not read: dosbox -printconf wrote over 4096 bytes"},
        {"a child keeps its output open", "echo \"$HOME/own.conf\"; sleep 600 & echo $! > '" + SLEEPER + "'",
         "DOSBox configuration not read: dosbox -printconf did not end in 3 s"},
    };
    write_file(home.file("own.conf"), "[cpu]\ncycles=fixed 1000\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand_in_dosbox(c.printconf, "exit 0");
        headless::Script script;
        script.tap(RUN_AT, pc::PcKey::R).dump(GAME_OVER - 100, "after the game").tap(GAME_OVER, pc::PcKey::Space);
        LauncherRun run = run_launcher({"-skip", "-1"}, script, folder);
        EXPECT_EQ(run.exit_code, 0);
        const headless::ScreenDump& after = run.dumps.at("after the game");
        EXPECT_EQ(trimmed(after.row(1)), c.notice);
        EXPECT_EQ(trimmed(after.row(2)), "Press any key continue...");
        // Only the run's configuration.
        std::string arguments = dosbox_arguments();
        EXPECT_EQ(arguments.rfind("-conf\n" + temporary.path() + "/", 0), 0u) << arguments;
        if (std::filesystem::exists(SLEEPER)) {
            std::string sleeper = read_file(SLEEPER);
            EXPECT_FALSE(process_running(sleeper.substr(0, sleeper.find('\n'))));
        }
        EXPECT_TRUE(temporary_empty());
    }
}

TEST_F(DosRunPath, WithoutDosboxOrADisplayTheStartFailsAndSaysWhy) {
    TempDir empty_path;
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        std::string message;
        bool dosbox_in_folder = false;
    } cases[] = {
        {"no dosbox on the PATH",
         {{"PATH", empty_path.path()}},
         "doom2.exe is a DOS program for DOSBox: no dosbox found (Debian package dosbox)"},
        // A relative PATH entry means the game folder, whose files are not ours to run.
        {"only the game folder's dosbox, through a relative PATH entry",
         {{"PATH", ".:" + empty_path.path()}},
         "doom2.exe is a DOS program for DOSBox: no dosbox found (Debian package dosbox)",
         true},
        {"BRK2LNCH_DOSBOX names nothing",
         {{"BRK2LNCH_DOSBOX", "/no/dosbox"}},
         "doom2.exe is a DOS program for DOSBox: no program /no/dosbox (BRK2LNCH_DOSBOX)"},
        {"no display",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
         "doom2.exe is a DOS program for DOSBox: no display for its window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Environment scoped;
        for (const auto& [name, value] : c.environment) scoped.set(name, value);
        write_file(folder + "/DEFAULT.CFG", doom_default_config());
        std::string planted = folder + "/dosbox";
        if (c.dosbox_in_folder) {
            write_file(planted, "#!/bin/sh\ntouch \"$0.ran\"\n");
            std::filesystem::permissions(planted, std::filesystem::perms::owner_all);
        }
        headless::Script script;
        script.tap(RUN_AT, pc::PcKey::R);
        LauncherRun run = run_launcher({"-skip"}, script, folder);
        EXPECT_FALSE(std::filesystem::exists(planted + ".ran"));
        std::filesystem::remove(planted);

        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(run.program_starts.empty());
        EXPECT_FALSE(read_record(folder));
        EXPECT_EQ(trimmed(run.final_screen.row(1)), c.message);
        EXPECT_EQ(trimmed(run.final_screen.row(2)), "error running doom2.exe!");
        EXPECT_EQ(trimmed(run.final_screen.row(3)), "");
        EXPECT_EQ(read_file(folder + "/DEFAULT.CFG"), launched_config());
        EXPECT_TRUE(temporary_empty());
    }
}

}  // namespace
