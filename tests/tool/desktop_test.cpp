// SPDX-License-Identifier: GPL-2.0-or-later
// brk2lnch-dat desktop: a menu entry for a game folder, as a desktop reads
// it, and its icon.
#include "png_fixtures.h"
#include "tool_fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace {

// The desktop command, run as a desktop's user runs it: the entry lands in
// `data` (XDG_DATA_HOME) under the test's folder.
class DesktopTest : public ToolTest {
protected:
    // XDG_DATA_HOME points into the test's folder because the command would otherwise write to the
    // menu of whoever runs the tests. Relative folder arguments such as "game" resolve in the
    // child's working directory.
    ChildRun desktop(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {BRK2LNCH_DAT, "desktop"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ChildOptions options;
        options.directory = dir_.path();
        options.environment["XDG_DATA_HOME"] = path("data");
        return run_child(argv, options);
    }
    void make_game_folder(const std::string& name) {
        std::filesystem::create_directories(path(name));
        DataFileParts parts;
        parts.name_lines = standard_name_lines();
        write(name + "/brk2lnch.dat", build_data_file(parts));
    }
    std::vector<std::string> entries(const std::string& data = "data") {
        std::vector<std::string> found;
        // directory_iterator throws on a folder that does not exist, and before the first entry is
        // written there is none, so that case gives an empty list. The order is the file system's:
        // compare whole lists only when they hold one entry at most.
        if (!std::filesystem::exists(path(data + "/applications"))) return found;
        for (const auto& entry : std::filesystem::directory_iterator(path(data + "/applications")))
            found.push_back(entry.path().string());
        return found;
    }
};

// The entry as a desktop reads it: GLib's key file unescapes its values.
struct ReadEntry {
    std::map<std::string, std::string> keys;
};

ReadEntry read_entry(const std::string& file) {
    ReadEntry read;
    GKeyFile* keys = g_key_file_new();
    // A file that cannot be loaded leaves the map empty, and so does one without the group, as
    // count keeps its 0 and the loop does not run.
    if (g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gsize count = 0;
        gchar** names = g_key_file_get_keys(keys, "Desktop Entry", &count, nullptr);
        for (gsize k = 0; k < count; ++k) {
            gchar* value = g_key_file_get_string(keys, "Desktop Entry", names[k], nullptr);
            read.keys[names[k]] = value != nullptr ? value : "";
            g_free(value);
        }
        g_strfreev(names);
    }
    g_key_file_free(keys);
    return read;
}

// The validator can exit with 0 and still print warnings or hints, so its output has to be empty
// as well.
void expect_valid_entry(const std::string& file) {
    ChildRun validate = run_child({"/usr/bin/desktop-file-validate", file});
    EXPECT_EQ(validate.exit_code, 0) << validate.out << validate.err;
    EXPECT_EQ(validate.out + validate.err, "");
}

TEST_F(DesktopTest, AnEntryForAGameFolderStartsTheLauncherThereWithItsPictureAsIcon) {
    make_game_folder("game");
    ChildRun run = desktop({"game"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> written = entries();
    ASSERT_EQ(written.size(), 1u);
    expect_valid_entry(written[0]);
    ReadEntry entry = read_entry(written[0]);
    std::string folder = std::filesystem::canonical(path("game")).string();
    EXPECT_EQ(entry.keys["Path"], folder);
    EXPECT_EQ(entry.keys["Exec"], "brk2lnch");
    EXPECT_EQ(entry.keys["Name"], "Brakmoor 2");
    EXPECT_EQ(std::filesystem::path(written[0]).stem().string(), entry.keys["Icon"]);
    EXPECT_NE(run.out.find(written[0]), std::string::npos) << run.out;

    // The icon: the title picture, letterboxed in a 256 by 256 square.
    ASSERT_EQ(tool({"unpack", "game/brk2lnch.dat", "-o", "unpacked"}).exit_code, 0);
    IndexedPicture title;
    ASSERT_EQ(decode_indexed_png(read_file(path("unpacked/title.png")), title), "");
    std::string icon_file = path("data/icons/hicolor/256x256/apps/" + entry.keys["Icon"] + ".png");
    int width = 0, height = 0;
    std::vector<uint8_t> icon;
    ASSERT_EQ(decode_rgba_png(read_file(icon_file), width, height, icon), "");
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 256);
    int differ = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint8_t* pixel = &icon[(y * 256 + x) * 4];
            // The margins are (256 - 240) / 2 = 8 and (256 - 70) / 2 = 93. Icon pixel (8, 93) is
            // thus title pixel 0, and (247, 162) gives tx 239 and ty 69, so 69 * 240 + 239 =
            // 16799, the last one.
            int tx = x - 8, ty = y - 93;
            bool inside = tx >= 0 && tx < 240 && ty >= 0 && ty < 70;
            // Outside the picture tx and ty give no valid index, so palette entry 0 fills in; it
            // is not compared there, where only the alpha counts.
            const auto& colour = title.palette[inside ? title.pixels[ty * 240 + tx] : 0];
            bool same = inside ? pixel[3] == 255 && std::equal(colour.begin(), colour.end(), pixel) : pixel[3] == 0;
            differ += same ? 0 : 1;
        }
    EXPECT_EQ(differ, 0);

    // Again, named: the same entry replaced; another folder, another entry.
    ASSERT_EQ(desktop({"game", "--name", "Brakmoor 2 (the moor)"}).exit_code, 0);
    // The file's name must not depend on the entry's title, or renaming would leave two entries
    // for one folder.
    ASSERT_EQ(entries(), written);
    EXPECT_EQ(read_entry(written[0]).keys["Name"], "Brakmoor 2 (the moor)");
    make_game_folder("other");
    ASSERT_EQ(desktop({"other"}).exit_code, 0);
    EXPECT_EQ(entries().size(), 2u);

    // Without XDG_DATA_HOME: ~/.local/share.
    ChildOptions options;
    options.directory = dir_.path();
    options.environment["XDG_DATA_HOME"] = std::nullopt;
    // HOME moves into the test's folder too, so that the fallback does not land in the real home.
    options.environment["HOME"] = path("home");
    ASSERT_EQ(run_child({BRK2LNCH_DAT, "desktop", "game"}, options).exit_code, 0);
    EXPECT_EQ(entries("home/.local/share").size(), 1u);
}

TEST_F(DesktopTest, AFolderWithoutADataFileTheLauncherTakesIsRefused) {
    std::filesystem::create_directories(path("empty"));
    std::filesystem::create_directories(path("damaged"));
    write("damaged/brk2lnch.dat", "BrkWAD: and nothing else");
    write("a file", "");
    struct Case {
        const char* folder;
        const char* words;
    };
    for (const Case& c : {Case{"empty", "empty is no game folder"}, Case{"damaged", "Invalid DAT file!"},
                          Case{"missing", "cannot find missing"}, Case{"a file", "a file is not a folder"}}) {
        SCOPED_TRACE(c.folder);
        ChildRun run = desktop({c.folder});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(path("data")));
    }
}

// The folder's path is outside input: whatever its name, it stays the
// entry's Path and never becomes a key of its own or a part of the command;
// the same for a name given.
TEST_F(DesktopTest, NoFolderNameChangesTheEntrysKeysOrItsCommand) {
    // The names carry what an entry, a command line or a shell treats specially. The first,
    // written unescaped, would put a second Exec line in the file; a backslash starts an escape, %
    // a field code in Exec, and blanks at either end are easily trimmed.
    const std::vector<std::string> names = {
        "new\nExec=sh -c evil", "back\\slash\\n",           " blank first",     "blank last ",
        "tab\tand\rCR",         "per%cent %f %u %%",        "quote\" 'single'", "semi;colon=equals [Group]",
        "$HOME `id` $(id)",     "Caf\xC3\xA9 \xE2\x96\x93",
    };
    std::set<std::string> keys = {"Type",    "Version", "Name", "Comment",  "Icon",
                                  "TryExec", "Exec",    "Path", "Terminal", "Categories"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        make_game_folder(name);
        // The entry's file name is not known beforehand, so the new file is the one absent from
        // this list. A run that overwrote an earlier folder's entry would leave `file` empty and
        // fail the assertion.
        std::vector<std::string> all = entries();
        ChildRun run = desktop({name, "--name", name});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::string file;
        for (const std::string& entry : entries())
            if (std::find(all.begin(), all.end(), entry) == all.end()) file = entry;
        ASSERT_FALSE(file.empty());
        expect_valid_entry(file);
        // Readers that trim a line's end (KConfig does) read the same value.
        std::istringstream lines(read_file(file));
        // For "blank last " the final blank must therefore be written as an escape, which
        // read_entry turns back.
        for (std::string line; std::getline(lines, line);) EXPECT_FALSE(line.ends_with(' ')) << line;
        ReadEntry entry = read_entry(file);
        // Keys are gathered before the lookups below, because [] on the map would add a missing
        // key. Comparing whole sets catches an extra key as well as a lost one.
        std::set<std::string> seen;
        for (const auto& [key, value] : entry.keys) seen.insert(key);
        EXPECT_EQ(seen, keys);
        EXPECT_EQ(entry.keys["Path"], std::filesystem::canonical(path(name)).string());
        EXPECT_EQ(entry.keys["Name"], name);
        EXPECT_EQ(entry.keys["Exec"], "brk2lnch");
    }
    // Not UTF-8, or a control code: no desktop entry can hold it.
    for (const std::string& name : {std::string("Caf\xE9"), std::string("bell\a")}) {
        // Both folders can be made, since a Linux file name takes any byte but a slash and zero;
        // the refusal is the command's. A lone 0xE9 is an unfinished UTF-8 sequence. The bell is
        // valid UTF-8 but, unlike the tab and line breaks above, has no escape in an entry.
        make_game_folder(name);
        ChildRun run = desktop({name});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find("only UTF-8 text"), std::string::npos) << run.err;
    }
}

}  // namespace
