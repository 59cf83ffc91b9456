// SPDX-License-Identifier: GPL-2.0-or-later
// What the build lays out in demo-game (and demo-game-standin): a data file
// the launcher accepts, a DEFAULT.CFG in DOOM II's layout and a PWAD whose
// map an engine can load.
#include "support/child_process.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DemoFolder, DataFilePassesCheckWithTheDemosNames) {
    ChildRun check = run_child({BRK2LNCH_DAT, "check", std::string(DEMO_GAME) + "/brk2lnch.dat"});
    ASSERT_EQ(check.exit_code, 0) << check.out << check.err;
    std::vector<std::string> names = lines_of(read_file(std::string(DEMO_SOURCES) + "/level_names.txt"));
    ASSERT_EQ(names.size(), 31u);
    for (size_t k = 0; k < names.size(); ++k) {
        // Numbers are padded to two places, so the first line listed starts " 1  " and the tenth
        // "10  ". The line end in the pattern makes sure that the name is not cut or continued.
        std::string listed = (k < 9 ? " " : "") + std::to_string(k + 1) + "  " + names[k] + "\n";
        EXPECT_NE(check.out.find(listed), std::string::npos) << listed;
    }
    EXPECT_EQ(check.out.find("note:"), std::string::npos) << check.out;
}

TEST(DemoFolder, DefaultCfgHasDoomIIsKeysInOrderWithDosLineEnds) {
    const std::vector<std::string> keys = {
        "mouse_sensitivity", "sfx_volume",      "music_volume",   "show_messages",  "key_right",
        "key_left",          "key_up",          "key_down",       "key_strafeleft", "key_straferight",
        "key_fire",          "key_use",         "key_strafe",     "key_speed",      "use_mouse",
        "mouseb_fire",       "mouseb_strafe",   "mouseb_forward", "use_joystick",   "joyb_fire",
        "joyb_strafe",       "joyb_use",        "joyb_speed",     "screenblocks",   "detaillevel",
        "snd_channels",      "snd_musicdevice", "snd_sfxdevice",  "snd_sbport",     "snd_sbirq",
        "snd_sbdma",         "snd_mport",       "usegamma",       "chatmacro0",     "chatmacro1",
        "chatmacro2",        "chatmacro3",      "chatmacro4",     "chatmacro5",     "chatmacro6",
        "chatmacro7",        "chatmacro8",      "chatmacro9"};
    std::string file = read_file(std::string(DEMO_GAME) + "/DEFAULT.CFG");
    std::vector<std::string> lines = lines_of(file);
    ASSERT_EQ(lines.size(), keys.size());
    // Together with the check of each line's last character, equal counts rule out a stray
    // carriage return inside a line and a last line without its line feed.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), std::count(file.begin(), file.end(), '\r'));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        const std::string& line = lines[i];
        ASSERT_EQ(line.rfind(keys[i] + "\t\t", 0), 0u) << line;
        EXPECT_EQ(line.back(), '\r');
        // Drops the key and two tabs in front and the carriage return behind: "sfx_volume", two
        // tabs, "8" and the return are 14 characters, and 14 - 10 - 3 leaves 1.
        std::string value = line.substr(keys[i].size() + 2, line.size() - keys[i].size() - 3);
        EXPECT_FALSE(value.empty());
        EXPECT_EQ(value.find('\t'), std::string::npos) << line;
        // Only a quoted value may contain blanks; in a bare one a blank would mean a second word.
        if (value[0] != '"') {
            EXPECT_EQ(value.find(' '), std::string::npos) << line;
        }
    }
}

// A PWAD read just far enough to tell whether an engine can load its map.
class Wad {
public:
    explicit Wad(std::string bytes) : bytes_(std::move(bytes)) {}
    bool header_ok() const { return bytes_.size() >= 12 && bytes_.compare(0, 4, "PWAD") == 0; }
    // The halves are joined as unsigned numbers, so a set top bit is not shifted into a sign; the
    // cast then makes the value signed.
    int32_t i32(size_t at) const { return static_cast<int32_t>(u16(at) | u16(at + 2) << 16); }
    int16_t i16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u16(size_t at) const {
        // WAD numbers are little-endian. The casts keep a byte such as 0xFF from turning into -1
        // where char is signed, and at() throws on an offset outside the file, so a damaged WAD
        // fails the test instead of reading stray memory.
        return static_cast<uint8_t>(bytes_.at(at)) | static_cast<uint8_t>(bytes_.at(at + 1)) << 8;
    }
    struct Lump {
        std::string name;
        size_t offset, size;
    };
    std::vector<Lump> directory() const {
        std::vector<Lump> lumps;
        // The header holds the lump count at 4 and the directory's offset at 8. An entry is 16
        // bytes: offset, size, then the name.
        for (int32_t i = 0, at = i32(8); i < i32(4); ++i, at += 16) {
            std::string name = bytes_.substr(at + 8, 8);
            // Short names are padded with zeros. A name of eight letters, such as LINEDEFS, has no
            // zero: find then gives npos and substr keeps all eight.
            lumps.push_back(
                {name.substr(0, name.find('\0')), static_cast<size_t>(i32(at)), static_cast<size_t>(i32(at + 4))});
        }
        return lumps;
    }
    size_t size() const { return bytes_.size(); }

private:
    std::string bytes_;
};

TEST(DemoFolder, WadHoldsOneClosedRoomAsMap01) {
    Wad wad(read_file(std::string(DEMO_GAME) + "/brakmoo2.wad"));
    ASSERT_TRUE(wad.header_ok());
    std::vector<Wad::Lump> lumps = wad.directory();
    const std::vector<std::string> order = {"MAP01",    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                            "SSECTORS", "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP"};
    // Must stop the test on a mismatch, since the loop below indexes order by lump.
    ASSERT_EQ(lumps.size(), order.size());
    std::map<std::string, Wad::Lump> lump;
    for (size_t i = 0; i < lumps.size(); ++i) {
        EXPECT_EQ(lumps[i].name, order[i]);
        EXPECT_LE(lumps[i].offset + lumps[i].size, wad.size()) << lumps[i].name;
        lump[lumps[i].name] = lumps[i];
    }

    // Every wall's one side faces into the room: going round the corners
    // each vertex starts one wall and ends one.
    size_t walls = lump["LINEDEFS"].size / 14, vertices = lump["VERTEXES"].size / 4;
    // Fewer than three walls cannot enclose a room, and with none the checks in the loops below
    // would pass without looking at anything.
    ASSERT_GE(walls, 3u);
    std::vector<int> starts(vertices), ends(vertices);
    for (size_t w = 0; w < walls; ++w) {
        size_t at = lump["LINEDEFS"].offset + 14 * w;
        // A linedef is 14 bytes: start vertex at 0, end vertex at 2, right side at 10, left side
        // at 12. at() throws if the vertex number is beyond the VERTEXES lump.
        ++starts.at(wad.u16(at));
        ++ends.at(wad.u16(at + 2));
        EXPECT_LT(static_cast<size_t>(wad.u16(at + 10)), lump["SIDEDEFS"].size / 30);
        // A side number of 0xFFFF, read as -1, means that the wall has no such side.
        EXPECT_EQ(wad.i16(at + 12), -1) << "a one-sided wall";
    }
    EXPECT_EQ(starts, std::vector<int>(vertices, 1));
    EXPECT_EQ(ends, std::vector<int>(vertices, 1));
    // One 12-byte seg to a wall means that no wall was split, and the first subsector's count
    // takes in all of them, so the room is a single subsector. 26 bytes are exactly one sector.
    EXPECT_EQ(lump["SEGS"].size / 12, walls);
    EXPECT_EQ(wad.u16(lump["SSECTORS"].offset), walls);
    EXPECT_EQ(lump["SECTORS"].size, 26u);

    // A player 1 start inside the corners' box.
    int16_t min_x = INT16_MAX, max_x = INT16_MIN, min_y = INT16_MAX, max_y = INT16_MIN;
    for (size_t v = 0; v < vertices; ++v) {
        int16_t x = wad.i16(lump["VERTEXES"].offset + 4 * v), y = wad.i16(lump["VERTEXES"].offset + 4 * v + 2);
        min_x = std::min(min_x, x), max_x = std::max(max_x, x), min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
    bool player_start = false;
    // A thing is 10 bytes, with x at 0, y at 2 and its type at 6; type 1 is the player 1 start.
    // The position is checked for all things, and one exactly on the box's edge fails.
    for (size_t t = 0; t < lump["THINGS"].size / 10; ++t) {
        size_t at = lump["THINGS"].offset + 10 * t;
        int16_t x = wad.i16(at), y = wad.i16(at + 2);
        EXPECT_TRUE(x > min_x && x < max_x && y > min_y && y < max_y) << "thing " << t;
        player_start = player_start || wad.i16(at + 6) == 1;
    }
    EXPECT_TRUE(player_start);

    // The blockmap cell under each wall's middle lists the wall.
    size_t bm = lump["BLOCKMAP"].offset;
    // The blockmap opens with four 16-bit numbers, 8 bytes in all: the grid's origin, then its
    // columns and rows.
    int16_t left = wad.i16(bm), bottom = wad.i16(bm + 2), columns = wad.i16(bm + 4), rows = wad.i16(bm + 6);
    for (size_t w = 0; w < walls; ++w) {
        size_t at = lump["LINEDEFS"].offset + 14 * w;
        size_t a = lump["VERTEXES"].offset + 4 * wad.u16(at), b = lump["VERTEXES"].offset + 4 * wad.u16(at + 2);
        // Cells are 128 units square. With the origin at -8, a wall from x 0 to 256 has its middle
        // at 128, and 136 / 128 puts it in column 1.
        int column = ((wad.i16(a) + wad.i16(b)) / 2 - left) / 128,
            row = ((wad.i16(a + 2) + wad.i16(b + 2)) / 2 - bottom) / 128;
        ASSERT_TRUE(column >= 0 && column < columns && row >= 0 && row < rows) << "wall " << w;
        // After the header comes one number for each cell, row by row. It counts 16-bit words from
        // the start of the lump, hence the factor 2.
        size_t list = bm + 2 * wad.u16(bm + 8 + 2 * (row * columns + column));
        ASSERT_EQ(wad.i16(list), 0);
        bool listed = false;
        // A list starts with 0 and ends with -1. Without that end the scan would run on until at()
        // throws at the end of the file.
        for (size_t i = list + 2; wad.i16(i) != -1; i += 2) listed = listed || wad.u16(i) == w;
        EXPECT_TRUE(listed) << "wall " << w;
    }
}

// The engine's folder has no doom2.exe, in any case; the stand-in's is a
// native program, and the two folders hold the same add-on.
TEST(DemoFolder, OnlyTheStandInsFolderHasADoom2Exe) {
    for (const auto& entry : std::filesystem::directory_iterator(DEMO_GAME))
        EXPECT_NE(entry.path().filename().string().substr(0, 5), "doom2") << entry.path();
    // The literal is split because a hex escape takes in all the hex digits that follow, and the E
    // of "ELF" is one.
    EXPECT_EQ(read_file(std::string(DEMO_STANDIN) + "/doom2.exe").substr(0, 4),
              "\x7f"
              "ELF");
    for (const char* name : {"brk2lnch.dat", "brakmoo2.wad", "DEFAULT.CFG"})
        EXPECT_EQ(read_file(std::string(DEMO_STANDIN) + "/" + name), read_file(std::string(DEMO_GAME) + "/" + name))
            << name;
}

// The stand-in game reads DEFAULT.CFG as the game does: name, blanks,
// value; what follows a value's first word is left over from a longer one.
TEST(DemoFolder, StandInGameShowsTheFourSettingsAsTheGameReadsThem) {
    TempDir folder;
    std::string standin = std::string(DEMO_STANDIN) + "/doom2.exe";
    // Three layouts in one file: tabs with a DOS line end, a leftover second word, and a trailing
    // blank. The run must show just 5, 9 and 12 as values, whatever follows them.
    std::string lines = "mouse_sensitivity\t\t5\r\nsfx_volume 9 2\nmusic_volume 12 \n";
    for (int i = 4; i <= 14; ++i) lines += "key_" + std::to_string(i) + "\t\t1\r\n";
    lines += "use_mouse 1 \r\n";
    write_file(folder.file("DEFAULT.CFG"), lines);
    ChildOptions options;
    options.directory = folder.path();
    ChildRun run = run_child({standin, "-file", "brakmoo2.wad", "-warp", "7"}, options);
    EXPECT_EQ(run.exit_code, 0);
    for (const char* shown : {"Command line: doom2.exe -file brakmoo2.wad -warp 7\n", "line 2: sfx_volume 9\n",
                              "line 3: music_volume 12\n", "line 15: use_mouse 1\n", "use_joystick: not found\n"})
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << run.out;

    write_file(folder.file("DEFAULT.CFG"), "use_mouse 0\r\n");
    run = run_child({standin}, options);
    EXPECT_NE(run.out.find("line 1: use_mouse 0   (not on its usual line)"), std::string::npos) << run.out;
    std::filesystem::remove(folder.file("DEFAULT.CFG"));
    run = run_child({standin}, options);
    EXPECT_NE(run.out.find("DEFAULT.CFG: not found"), std::string::npos) << run.out;
}

}  // namespace
