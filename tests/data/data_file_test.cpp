// SPDX-License-Identifier: GPL-2.0-or-later
// The data file: how name lines land in their slots, and every damaged file
// the reader must refuse without reading or writing outside what it owns.
#include "data/launcher_data.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Runs load_launcher_data in process on files that the tests build byte by byte. The reader takes
// no path, so the fixture makes a temporary folder the current directory, and load writes the
// bytes there before it calls the reader. Results come back through globals: level_names,
// title_palette, title_picture and its size, or a message in the top row of the headless host's
// screen. As those globals outlive a test, the fixture clears the names and the picture before the
// next one can look.
class DataFileTest : public ::testing::Test {
protected:
    DataFileTest() : host_(headless::Script{}) {
        pc::install_host(&host_);
        pc::set_video_mode(pc::VIDEO_MODE_TEXT);
        std::memset(level_names, 0, sizeof level_names);
        delete[] title_picture;
        title_picture = nullptr;
        std::filesystem::current_path(dir_.path());
    }
    // Members are destroyed after this body, so the process has already left the temporary folder
    // when dir_ goes.
    ~DataFileTest() override {
        std::filesystem::current_path(old_directory_);
        delete[] title_picture;
        title_picture = nullptr;
    }
    bool load(const std::string& bytes, const std::string& name = "brk2lnch.dat") {
        delete[] title_picture;  // the launcher reads its file once; these tests read many
        title_picture = nullptr;
        write_file(dir_.file(name), bytes);
        return load_launcher_data();
    }
    // A full slot holds no zero of its own, so the length is capped at the slot size; plain strlen
    // would run on into the next name.
    std::string slot(int k) { return std::string(level_name(k), strnlen(level_name(k), LEVEL_SLOT_SIZE)); }
    std::string top_row() { return headless::take_dump(0).row(1); }

    TempDir dir_;
    // Initialised before the constructor's body changes the directory, so it still holds the one
    // to go back to.
    std::filesystem::path old_directory_ = std::filesystem::current_path();
    headless::HeadlessHost host_;
};

// The slot counts from 0 and the labels from 1: slot 4 replaces "Level 5". The line must bring its
// own line end, as none is added.
std::string names_with(int slot, const std::string& line) {
    std::string lines;
    for (int k = 0; k < 31; ++k) lines += k == slot ? line : "Level " + std::to_string(k + 1) + "\r\n";
    return lines;
}

TEST_F(DataFileTest, AGoodFileFillsNamesPaletteAndPicture) {
    ASSERT_TRUE(load(build_data_file({.name_lines = standard_name_lines()})));
    EXPECT_EQ(slot(0), "Level 1\r\n");
    EXPECT_EQ(slot(30), "Level 31\r\n");
    EXPECT_EQ(title_palette[1][0], 3);
    // Component c of entry i is palette byte i * 3 + c and holds that index modulo 256: here byte
    // 767, so 255.
    EXPECT_EQ(title_palette[255][2], (255 * 3 + 2) % 256);
    ASSERT_NE(title_picture, nullptr);
    EXPECT_EQ(title_picture_size, 16800);
    EXPECT_EQ(title_picture[16799], 16799 * 7 % 256);
}

TEST_F(DataFileTest, NameLinesLandInSlotsAsALineReadLeavesThem) {
    // With their line ends these are 30, 31 and 32 characters, around a slot of 31 bytes: one
    // leaves room for the zero, one fills the slot exactly, one is a character too long.
    const std::string line30 = std::string(28, 'a') + "\r\n";
    const std::string line31 = std::string(29, 'b') + "\r\n";
    const std::string line32 = std::string(31, 'c') + "\n";

    ASSERT_TRUE(load(build_data_file({.name_lines = names_with(4, line30)})));
    EXPECT_EQ(slot(4), line30);
    EXPECT_EQ(level_name(4)[30], '\0');

    ASSERT_TRUE(load(build_data_file({.name_lines = names_with(4, line31)})));
    EXPECT_EQ(std::string(level_name(4), 31), line31);  // full: its zero went to the next slot
    EXPECT_EQ(slot(5), "Level 6\r\n");

    // The long line takes two reads, so later names move down one slot and "Level 31" is left
    // unread. The load must still succeed.
    ASSERT_TRUE(load(build_data_file({.name_lines = names_with(4, line32)})));
    EXPECT_EQ(slot(4), std::string(31, 'c'));
    EXPECT_EQ(slot(5), "\n");  // the rest of the line is read as the next name
    EXPECT_EQ(slot(6), "Level 6\r\n");
}

TEST_F(DataFileTest, LineFeedOnlyLinesAndFewLinesBeforeThePalette) {
    std::string lines;
    for (int k = 1; k <= 29; ++k) lines += "L" + std::to_string(k) + "\n";
    DataFileParts parts{.name_lines = lines};
    parts.palette = std::string(768, 'p');
    // Ends the 30th read after ten x's and palette bytes 0 to 4. The 31st starts at byte 6, meets
    // no line feed and stops when its slot is full.
    parts.palette[5] = '\n';
    ASSERT_TRUE(load(build_data_file(parts)));
    EXPECT_EQ(slot(0), "L1\n");
    EXPECT_EQ(slot(28), "L29\n");
    EXPECT_EQ(slot(29), "xxxxxxxxxx" + std::string(5, 'p') + "\n");  // the sections read as lines
    EXPECT_EQ(slot(30), std::string(31, 'p'));
}

TEST_F(DataFileTest, AFullLastSlotEndsInsideTheTable) {
    ASSERT_TRUE(load(build_data_file({.name_lines = names_with(30, std::string(40, 'z') + "\r\n")})));
    // strlen may look past the slot here: it gives 31 only if a zero follows directly, and no next
    // name is there to overwrite it.
    EXPECT_EQ(std::strlen(level_name(30)), 31u);
    EXPECT_EQ(level_names[sizeof level_names - 1], '\0');
}

TEST_F(DataFileTest, TheNameIsFoundWhateverItsCase) {
    ASSERT_TRUE(load(build_data_file({.name_lines = standard_name_lines()}), "BRK2LNCH.DAT"));
    EXPECT_EQ(slot(1), "Level 2\r\n");
}

TEST_F(DataFileTest, AMissingFileIsNotFound) {
    // Calls the reader without load, which would create the file.
    EXPECT_FALSE(load_launcher_data());
    EXPECT_EQ(top_row().substr(0, 23), "brk2lnch.dat not found!");
    // This column counts from 0: the message's 23 characters fill columns 0 to 22.
    EXPECT_EQ(pc::display().cursor_column, 23);  // no line end
}

TEST_F(DataFileTest, DamagedFilesAreInvalid) {
    const std::string good = build_data_file({.name_lines = standard_name_lines()});
    // As signed 16-bit numbers, offsets 0x8000 and 0xFFFF are -32768 and -1, while 0x7FFF is
    // 32767, beyond a file of roughly 18000 bytes. The cut inside the palette counts from the 9
    // bytes before the names. A picture of 16799 bytes is one short of the smallest accepted.
    struct {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"magic of another case", build_data_file({.magic = "brkWAD:", .name_lines = standard_name_lines()})},
        {"zero in the magic",
         build_data_file({.magic = std::string("Brk\0AD:", 7), .name_lines = standard_name_lines()})},
        {"shorter than the magic", "Brk"},
        {"magic only", "BrkWAD:"},
        {"ends before the picture's last byte", good.substr(0, good.size() - 1)},
        {"ends inside the palette", good.substr(0, 9 + standard_name_lines().size() + 400)},
        {"negative section offset", build_data_file({.name_lines = standard_name_lines(), .offset_field = 0x8000})},
        {"section offset -1", build_data_file({.name_lines = standard_name_lines(), .offset_field = 0xFFFF})},
        {"section offset past the end", build_data_file({.name_lines = standard_name_lines(), .offset_field = 0x7FFF})},
        {"picture smaller than shown", build_data_file({.name_lines = standard_name_lines(), .picture_size = 16799})},
        {"empty picture", build_data_file({.name_lines = standard_name_lines(), .picture_size = 0})},
    };
    for (const auto& c : cases) {
        // All cases expect the same message, so each starts on a fresh text screen; one left from
        // the case before would hide a silent refusal.
        pc::set_video_mode(pc::VIDEO_MODE_TEXT);
        EXPECT_FALSE(load(c.bytes)) << c.what;
        EXPECT_EQ(top_row().substr(0, 17), "Invalid DAT file!") << c.what;
        // load set the pointer to null first, so this shows that a refused file leaves no picture
        // behind.
        EXPECT_EQ(title_picture, nullptr) << c.what;
    }
}

// A FIFO would hold up the start with a blank screen; the alarm ends a
// reader that waits on it.
TEST_F(DataFileTest, FilesThatAreNotRegularAreInvalid) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
#ifndef _WIN32
        {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); }},
        {"/dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
#endif
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    for (const auto& c : cases) {
        // Clears away what the previous case made under this name. For a symlink this removes the
        // link, not its target.
        fs::remove_all(dir_.file("brk2lnch.dat"));
        c.make(dir_.file("brk2lnch.dat"));
        pc::set_video_mode(pc::VIDEO_MODE_TEXT);
#ifndef _WIN32
        alarm(20);
#endif
        // load is not used, as it would first write to this path, and opening a FIFO for writing
        // can itself block.
        EXPECT_FALSE(load_launcher_data()) << c.what;
#ifndef _WIN32
        // Cancels the pending alarm, which would otherwise end the whole test process during some
        // later test.
        alarm(0);
#endif
        EXPECT_EQ(top_row().substr(0, 17), "Invalid DAT file!") << c.what;
    }
}

TEST_F(DataFileTest, ALargerPictureAndBytesAfterItAreAccepted) {
    DataFileParts parts{.name_lines = standard_name_lines(), .picture_size = 20000};
    EXPECT_TRUE(load(build_data_file(parts) + "trailing bytes"));
    // The size comes from the file, not from the 16800 bytes of a standard picture, and the
    // trailing text is not counted in.
    EXPECT_EQ(title_picture_size, 20000);
}

}  // namespace
