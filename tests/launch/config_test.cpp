// SPDX-License-Identifier: GPL-2.0-or-later
// The DEFAULT.CFG update: byte-exact files before and after, run in a fresh
// directory on the headless host.
#include "game_folder.h"

#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "launch/launch.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

// Runs write_game_config on prepared files, then compares the bytes left on disk and the message
// on the screen's first row with the expected ones. The fixture enters a folder of its own and
// hands the values over through the global launch_settings. The cases in UPDATE_CASES run in this
// process, twice each. Those that need a size limit, another user or a file that could block go
// through update_in_child, which forks and gets the message back through a pipe. One more test
// pins down how skip_config_lines counts and where it leaves the file.
struct Settings {
    int16_t sfx_volume = 15;
    int16_t music_volume = 15;
    int16_t control_device = CONTROL_NEITHER;
};

class GameConfig : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings and the screen are global, so both are reset here, or values and messages
        // of an earlier test would carry over.
        pc::install_host(&host);
        launch_settings = LaunchSettings{};
        set_text_colour(7);
        set_text_background(0);
        clear_screen();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    // Runs before the members are destroyed, so the process has already left the folder when dir
    // goes away.
    void TearDown() override { std::filesystem::current_path(old_directory); }

    // No path is passed on: the update looks for the file in the current directory, which is why
    // SetUp changes into dir first.
    void update(const Settings& settings) {
        launch_settings.sfx_volume = settings.sfx_volume;
        launch_settings.music_volume = settings.music_volume;
        launch_settings.control_device = settings.control_device;
        write_game_config();
    }
    // Row 1 of the screen without its trailing blanks.
    static std::string first_row() {
        std::string row = headless::take_dump(0).row(1);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
        // the empty string that cases without a message expect.
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }

    headless::HeadlessHost host{headless::Script{}};
    // Taken when the fixture is constructed, before SetUp changes directory.
    std::filesystem::path old_directory = std::filesystem::current_path();
    TempDir dir;
};

std::string times(int count, const std::string& text) {
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

struct UpdateCase {
    const char* name;
    std::string before;
    Settings settings;
    std::string after;
    // The defaults from here on let a case stop after `after`; such a case expects a blank first
    // row.
    const char* message = "";  // on the cleared screen's first row
    const char* file_name = "DEFAULT.CFG";
    const char* other_case = nullptr;  // a file of the same name in other letters, left alone
};

// The constants below are built from this one at start-up, in the order they are written, so they
// must stay after it.
const std::string DOOM = doom_default_config();
// 10 for the name, 2 tabs, a quote, 65 letters and a quote make the 79; CR LF brings the line to
// 81 bytes.
const std::string LONG_LINE = "chatmacro1\t\t\"" + std::string(65, 'x') + "\"\r\n";  // 79 characters
const std::string AFTER_DEFAULT_RUN = with_lines(
    DOOM, {{2, "sfx_volume 15 \n"}, {3, "music_volume 15 \n"}, {15, "use_mouse 0 \r\n"}, {19, "use_joystick 0 \r\n"}});

const UpdateCase UPDATE_CASES[] = {
    {"two-digit volumes take the CR and keep the LF", DOOM, {15, 15, CONTROL_NEITHER}, AFTER_DEFAULT_RUN},
    {"one-digit volumes keep the CR LF; mouse",
     DOOM,
     {9, 1, CONTROL_MOUSE},
     with_lines(DOOM, {{2, "sfx_volume 9 \r\n"},
                       {3, "music_volume 1 \r\n"},
                       {15, "use_mouse 1 \r\n"},
                       {19, "use_joystick 0 \r\n"}})},
    {"joystick",
     DOOM,
     {12, 3, CONTROL_JOYSTICK},
     with_lines(
         DOOM,
         {{2, "sfx_volume 12 \n"}, {3, "music_volume 3 \r\n"}, {15, "use_mouse 0 \r\n"}, {19, "use_joystick 1 \r\n"}})},
    {"LF-only lines of an earlier update: only the values change",
     AFTER_DEFAULT_RUN,
     {5, 7, CONTROL_MOUSE},
     with_lines(AFTER_DEFAULT_RUN, {{2, "sfx_volume 5  \n"}, {3, "music_volume 7  \n"}, {15, "use_mouse 1 \r\n"}})},
    {"a shorter text leaves the rest of the line",
     with_lines(DOOM, {{2, "sfx_volume   12\r\n"}}),
     {9, 15, CONTROL_NEITHER},
     with_lines(DOOM, {{2, "sfx_volume 9 12\r\n"},
                       {3, "music_volume 15 \n"},
                       {15, "use_mouse 0 \r\n"},
                       {19, "use_joystick 0 \r\n"}})},
    {"a line of 79 characters counts as one line",
     with_lines(DOOM, {{10, LONG_LINE}}),
     {15, 15, CONTROL_NEITHER},
     with_lines(AFTER_DEFAULT_RUN, {{10, LONG_LINE}})},
    {"a line with less room than its text is left alone",
     with_lines(DOOM, {{2, "sfx\r\n"}, {3, "music_volume 15\n"}, {15, "mouse 1\r\n"}, {19, "use_joystick\t0\r\n"}}),
     {15, 15, CONTROL_NEITHER},
     with_lines(DOOM, {{2, "sfx\r\n"}, {3, "music_volume 15\n"}, {15, "mouse 1\r\n"}, {19, "use_joystick 0 \n"}}),
     "DEFAULT.CFG lines 2, 3 and 15 unchanged: no room for the new value"},
    {"LF line ends: 14 characters of room for a text of 16",
     with_lines(AFTER_DEFAULT_RUN, {{3, "music_volume\t\t8\n"}}),
     {15, 15, CONTROL_NEITHER},
     with_lines(AFTER_DEFAULT_RUN, {{3, "music_volume\t\t8\n"}}),
     "DEFAULT.CFG line 3 unchanged: no room for the new value"},
    {"an unended last line one character short of its text",
     "mouse_sensitivity\t\t5\r\nsfx_volume\t\t8",
     {15, 15, CONTROL_NEITHER},
     "mouse_sensitivity\t\t5\r\nsfx_volume 15 \r\nmusic_volume 15 \r\n" + times(11, "\r\n") + "use_mouse 0 \r\n" +
         times(3, "\r\n") + "use_joystick 0 \r\n"},
    {"a short DOS file gets empty lines and the texts as lines",
     doom_config_lines(10),
     {15, 15, CONTROL_NEITHER},
     with_lines(doom_config_lines(10), {{2, "sfx_volume 15 \n"}, {3, "music_volume 15 \n"}}) + times(4, "\r\n") +
         "use_mouse 0 \r\n" + times(3, "\r\n") + "use_joystick 0 \r\n"},
    {"a short LF file with an unended last line",
     "mouse_sensitivity\t\t5\nsfx_volume\t\t8",
     {9, 15, CONTROL_MOUSE},
     "mouse_sensitivity\t\t5\nsfx_volume 9 \nmusic_volume 15 \n" + times(11, "\n") + "use_mouse 1 \n" + times(3, "\n") +
         "use_joystick 0 \n"},
    {"an empty file",
     "",
     {15, 15, CONTROL_JOYSTICK},
     "\r\nsfx_volume 15 \r\nmusic_volume 15 \r\n" + times(11, "\r\n") + "use_mouse 0 \r\n" + times(3, "\r\n") +
         "use_joystick 1 \r\n"},
    {"the name is matched whatever its case", DOOM, {15, 15, CONTROL_NEITHER}, AFTER_DEFAULT_RUN, "", "default.cfg"},
    {"the exact name wins over the same name in other letters",
     DOOM,
     {15, 15, CONTROL_NEITHER},
     AFTER_DEFAULT_RUN,
     "",
     "DEFAULT.CFG",
     "Default.Cfg"},
};

TEST_F(GameConfig, UpdatesInPlaceAndASecondRunChangesNothing) {
    for (const UpdateCase& c : UPDATE_CASES) {
        SCOPED_TRACE(c.name);
        // Written once per case, outside the run loop, so the second run works on what the first
        // one left.
        write_file(dir.file(c.file_name), c.before);
        if (c.other_case) write_file(dir.file(c.other_case), c.before);
        for (int run = 1; run <= 2; ++run) {
            // Without this the message of run 1 would still stand on the row when run 2 is
            // checked.
            clear_screen();
            update(c.settings);
            EXPECT_EQ(read_file(dir.file(c.file_name)), c.after) << "run " << run;
            EXPECT_EQ(first_row(), c.message) << "run " << run;
            if (c.other_case) {
                EXPECT_EQ(read_file(dir.file(c.other_case)), c.before) << "run " << run;
            }
        }
        // A DEFAULT.CFG left behind would win over the default.cfg of a later case, as the exact
        // name is preferred.
        std::filesystem::remove(dir.file(c.file_name));
        if (c.other_case) std::filesystem::remove(dir.file(c.other_case));
    }
}

TEST_F(GameConfig, SkipConfigLinesCountsLineEnds) {
    // The line ends finish at offsets 3, 204 and 207; the unended "d" takes the file to 208 bytes.
    write_file(dir.file("DEFAULT.CFG"), "a\r\n" + std::string(200, 'b') + "\nc\r\nd");
    std::FILE* file = std::fopen("DEFAULT.CFG", "rb+");
    ASSERT_NE(file, nullptr);
    const struct {
        int16_t count, lines;
        // Asking for 4 or 18 lines reaches the end at 208 but returns 3, since "d" has no line end
        // to count.
        long offset;
    } cases[] = {{1, 1, 3}, {2, 2, 204}, {3, 3, 207}, {4, 3, 208}, {18, 3, 208}};
    // The file is not rewound between cases, yet the offsets count from its start, so
    // skip_config_lines has to go back there itself: carrying on from 3, a count of 2 would end at
    // 207.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(skip_config_lines(c.count, file), c.lines);
        EXPECT_EQ(std::ftell(file), c.offset);
    }
    std::fclose(file);
}

TEST_F(GameConfig, MissingFileIsNotCreatedAndTheScreenSaysSo) {
    update({});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(first_row(), "DEFAULT.CFG not saved: No such file or directory");
    EXPECT_EQ(cursor_column(), 1);
    // Row 2, column 1 shows that the message ended its line.
    EXPECT_EQ(cursor_row(), 2);
}

// The update in a child process, which sends back the first row of the
// screen: for limits and users that must not touch this process, and for
// files that would hold the update up (the alarm then ends it).
std::string update_in_child(const std::function<void()>& prepare) {
    int result[2];
    if (pipe(result) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        // Set before anything that can block. A child ended by it leaves status 14, the number of
        // SIGALRM, in the returned text.
        alarm(20);
        // Comes after the fork, so dropped rights and limits end with the child, and before the
        // update, which has to meet them.
        prepare();
        launch_settings.sfx_volume = 3;
        launch_settings.music_volume = 4;
        launch_settings.control_device = CONTROL_MOUSE;
        write_game_config();
        std::string row = headless::take_dump(0).row(1);
        row = row.substr(0, row.find_last_not_of(' ') + 1);
        // _exit skips destructors and exit handlers, so the child's copy of the fixture does not
        // clean up the folder the parent still uses. Code 3 means the row was not sent whole.
        _exit(write(result[1], row.data(), row.size()) == static_cast<ssize_t>(row.size()) ? 0 : 3);
    }
    // The parent's copy of the write end must be closed before the read; otherwise a child that
    // dies without writing would leave the read waiting forever.
    close(result[1]);
    char row[200] = {};
    // One read is enough, as the child sends its short row in a single write. The last byte stays
    // zero.
    ssize_t length = read(result[0], row, sizeof row - 1);
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The number is the raw wait status, so an exit code of 2 shows as 512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the update did not end: " + std::to_string(status);
    return std::string(row, length > 0 ? static_cast<size_t>(length) : 0);
}

// `make` runs in the test process and `prepare` in the child. Since `reason` follows `prepare`,
// each case has to spell out `prepare` even when it does nothing.
struct NotSavedCase {
    const char* name;
    std::function<void(const TempDir&)> make;  // lays out the folder
    std::function<void()> prepare = [] {};     // in the child, before the update
    const char* reason;                        // after "DEFAULT.CFG not saved: "
    // Left empty for the FIFO and the devices, where reading back could block or never end.
    std::map<std::string, std::string> after;  // files and what they hold then
};

// Root may write a file whatever its mode, so the read-only case drops to
// nobody first. A full disk is a file size limit at one byte past the file:
// the padding's CR would fit, its LF not; the limit alone (ulimit -f) would
// also raise SIGXFSZ, whose default action ends the process.
TEST_F(GameConfig, FilesThatCannotBeUpdatedAreLeftAsTheyWereAndTheScreenSaysWhy) {
    const std::string SHORT_FILE = doom_config_lines(10);
    std::vector<NotSavedCase> cases = {
        {"read-only",
         [&](const TempDir& d) {
             write_file(d.file("DEFAULT.CFG"), DOOM);
             chmod(d.file("DEFAULT.CFG").c_str(), 0444);
         },
         [] {
             // The group goes first, because after setuid the process may no longer change it.
             // Exit code 2 makes a failed drop show up as a failed case.
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
         },
         "Permission denied",
         {{"DEFAULT.CFG", DOOM}}},
        {"a FIFO",
         [](const TempDir& d) { mkfifo(d.file("DEFAULT.CFG").c_str(), 0644); },
         [] {},
         "not a regular file",
         {}},
        {"/dev/zero",
         [](const TempDir& d) { std::filesystem::create_symlink("/dev/zero", d.file("DEFAULT.CFG")); },
         [] {},
         "not a regular file",
         {}},
        {"/dev/full",
         [](const TempDir& d) { std::filesystem::create_symlink("/dev/full", d.file("DEFAULT.CFG")); },
         [] {},
         "not a regular file",
         {}},
        {"a folder",
         [](const TempDir& d) { std::filesystem::create_directory(d.file("DEFAULT.CFG")); },
         [] {},
         "not a regular file",
         {}},
        {"two names that match ignoring case",
         [&](const TempDir& d) {
             // Neither name is exactly DEFAULT.CFG, so nothing decides between them. The contents
             // differ, so a write to either would show.
             write_file(d.file("default.cfg"), DOOM);
             write_file(d.file("Default.Cfg"), SHORT_FILE);
         },
         [] {},
         "the name is ambiguous, Default.Cfg or default.cfg",
         {{"default.cfg", DOOM}, {"Default.Cfg", SHORT_FILE}}},
        {"a full disk while padding",
         [&](const TempDir& d) { write_file(d.file("DEFAULT.CFG"), SHORT_FILE); },
         [&] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit{SHORT_FILE.size() + 1, SHORT_FILE.size() + 1};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large",
         {{"DEFAULT.CFG", with_lines(SHORT_FILE, {{2, "sfx_volume 3 \r\n"}, {3, "music_volume 4 \r\n"}})}}},
        {"a file size limit while padding",
         [&](const TempDir& d) { write_file(d.file("DEFAULT.CFG"), SHORT_FILE); },
         [&] {
             // The signal is not ignored here, so the update itself must survive it to give the
             // same message and bytes.
             rlimit limit{SHORT_FILE.size() + 1, SHORT_FILE.size() + 1};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large",
         {{"DEFAULT.CFG", with_lines(SHORT_FILE, {{2, "sfx_volume 3 \r\n"}, {3, "music_volume 4 \r\n"}})}}},
    };
    // The read-only case may run as nobody, who must be able to enter the folder to be refused by
    // the file's own mode.
    chmod(dir.path().c_str(), 0755);
    for (const NotSavedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all also takes a folder left by a case, and removes a symlink itself, not the
        // device it points to.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
        c.make(dir);
        EXPECT_EQ(update_in_child(c.prepare), std::string("DEFAULT.CFG not saved: ") + c.reason);
        for (const auto& [name, bytes] : c.after) EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
    }
}

}  // namespace
