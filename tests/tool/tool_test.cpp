// brk2lnch-dat as an author runs it: pack and unpack undo each other, check
// agrees with the launcher's reader, and every refusal names its problem and
// leaves the output untouched.
#include "png_fixtures.h"
#include "support/child_process.h"

#include "data/launcher_data.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace {

// 31 names as an author writes them: plain, accented, box-drawing, empty,
// and one of the longest that fits (stored with LF alone).
std::string author_names() {
    std::string text;
    for (int k = 1; k <= 31; ++k) {
        if (k == 2)
            text += "Café of the Fens\n";
        else if (k == 3)
            text += "░▒▓ Ω Moor ▓▒░\n";
        else if (k == 4)
            text += "\n";
        else if (k == 5)
            text += std::string(29, 'W') + "\n";
        else
            text += "Level " + std::to_string(k) + "\n";
    }
    return text;
}

class ToolTest : public ::testing::Test {
protected:
    ChildRun tool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), BRK2LNCH_DAT);
        ChildOptions options;
        options.directory = dir_.path();
        return run_child(arguments, options);
    }
    std::string path(const std::string& name) { return dir_.file(name); }
    void write(const std::string& name, const std::string& bytes) { write_file(path(name), bytes); }
    std::set<std::string> files() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
            names.insert(entry.path().lexically_relative(dir_.path()).string());
        return names;
    }
    // Reads a data file in this process, as the launcher does at start-up.
    bool launcher_reads(const std::string& name) {
        std::memset(level_names, 0, sizeof level_names);
        std::FILE* file = std::fopen(path(name).c_str(), "rb");
        bool accepted = file != nullptr && read_launcher_data(file);
        if (file != nullptr) std::fclose(file);
        return accepted;
    }
    void TearDown() override {
        delete[] title_picture;
        title_picture = nullptr;
    }

    TempDir dir_;
};

TEST_F(ToolTest, PackThenUnpackGivesBackTheNamesAndThePicture) {
    IndexedPicture picture = patterned_picture(240, 70, 16);
    write("names.txt", author_names());
    write("picture.png", indexed_png(picture, 4));
    ChildRun packed = tool({"pack", "names.txt", "picture.png", "-o", "brk2lnch.dat"});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;

    // The launcher sees code page 437 lines with CR LF ends.
    ASSERT_TRUE(launcher_reads("brk2lnch.dat"));
    EXPECT_STREQ(level_name(1), "Caf\x82 of the Fens\r\n");
    EXPECT_STREQ(level_name(2), "\xB0\xB1\xB2 \xEA Moor \xB2\xB1\xB0\r\n");
    EXPECT_STREQ(level_name(3), "\r\n");
    EXPECT_EQ(std::string(level_name(4)), std::string(29, 'W') + "\n");
    EXPECT_EQ(level_name(4)[30], '\0') << "its own zero, inside its slot";
    EXPECT_STREQ(level_name(5), "Level 6\r\n");
    EXPECT_EQ(title_picture_size, 16800);
    EXPECT_EQ(std::memcmp(title_picture, picture.pixels.data(), 16800), 0);
    EXPECT_EQ(title_palette[15][0], 15);
    EXPECT_EQ(title_palette[15][1], 240);
    EXPECT_EQ(title_palette[16][1], 0);  // past the PNG's 16 entries: black

    ChildRun unpacked = tool({"unpack", "brk2lnch.dat", "-o", "out"});
    ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
    EXPECT_EQ(read_file(path("out/names.txt")), author_names());
    IndexedPicture back;
    ASSERT_EQ(decode_indexed_png(read_file(path("out/title.png")), back), "");
    EXPECT_EQ(back.width, 240);
    EXPECT_EQ(back.height, 70);
    EXPECT_EQ(back.pixels, picture.pixels);
    EXPECT_EQ(back.palette_size, 256);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back.palette[i], picture.palette[i]) << "entry " << i;

    ChildRun repacked = tool({"pack", "out/names.txt", "out/title.png", "-o", "again.dat"});
    ASSERT_EQ(repacked.exit_code, 0) << repacked.err;
    EXPECT_EQ(read_file(path("again.dat")), read_file(path("brk2lnch.dat")));
}

TEST_F(ToolTest, NamesWithCrLfAndAByteOrderMarkPackAsPlainLines) {
    std::string names = author_names(), dos_names;
    for (char c : names) dos_names += c == '\n' ? std::string("\r\n") : std::string(1, c);
    write("plain.txt", names);
    write("dos.txt", "\xEF\xBB\xBF" + dos_names);
    write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
    ASSERT_EQ(tool({"pack", "plain.txt", "picture.png", "-o", "plain.dat"}).exit_code, 0);
    ASSERT_EQ(tool({"pack", "dos.txt", "picture.png", "-o", "dos.dat"}).exit_code, 0);
    EXPECT_EQ(read_file(path("dos.dat")), read_file(path("plain.dat")));
}

struct DamagedFile {
    const char* label;
    std::string bytes;
    const char* words;  // in check's report: the reason, or a note on a name
};

std::string cut(std::string bytes, size_t size) { return bytes.substr(0, size); }

std::vector<DamagedFile> damaged_files() {
    auto with = [](auto change) {
        DataFileParts parts;
        parts.name_lines = standard_name_lines();
        change(parts);
        return build_data_file(parts);
    };
    std::string good = with([](DataFileParts&) {});
    std::string lf_names;
    for (int k = 1; k <= 31; ++k) lf_names += "Level " + std::to_string(k) + "\n";
    return {
        {"good", good, "accepts"},
        {"wrong magic", with([](DataFileParts& p) { p.magic = "BrkWAD;"; }), "\"BrkWAD:\""},
        {"zero in the magic", with([](DataFileParts& p) { p.magic = std::string("Brk\0AD:", 7); }), "\"BrkWAD:\""},
        {"shorter than the magic", "BrkW", "\"BrkWAD:\""},
        {"ends inside the header", "BrkWAD:\x10", "inside its header"},
        {"negative section offset", with([](DataFileParts& p) { p.offset_field = 0x8000; }), "0x8000"},
        {"sections past the end", with([](DataFileParts& p) { p.offset_field = 30000; }), "palette section"},
        {"ends inside the palette", cut(good, good.size() - 16800 - 300), "palette section"},
        {"picture size too small", with([](DataFileParts& p) { p.picture_size = 16799; }), "16799"},
        {"ends inside the picture", cut(good, good.size() - 1), "inside its picture"},
        {"picture longer than shown", with([](DataFileParts& p) { p.picture_size = 20000; }), "accepts"},
        {"sections after a gap", with([](DataFileParts& p) { p.between = std::string(500, '\x55'); }), "accepts"},
        {"LF line ends", with([&](DataFileParts& p) { p.name_lines = lf_names; }), "accepts"},
        {"a line that fills its slot",
         with([](DataFileParts& p) { p.name_lines = std::string(29, 'F') + "\r\n" + standard_name_lines(); }),
         "no room for its zero"},
        {"a line longer than its slot",
         with([](DataFileParts& p) { p.name_lines = std::string(40, 'L') + "\r\n" + standard_name_lines(); }),
         "has no line end"},
    };
}

TEST_F(ToolTest, CheckAgreesWithTheLaunchersReader) {
    for (const DamagedFile& c : damaged_files()) {
        SCOPED_TRACE(c.label);
        write("brk2lnch.dat", c.bytes);
        bool accepted = launcher_reads("brk2lnch.dat");
        std::vector<std::string> slots;
        for (int k = 0; k < LEVEL_SLOTS; ++k) slots.push_back(std::string(level_name(k), strnlen(level_name(k), 31)));
        delete[] title_picture;
        title_picture = nullptr;

        ChildRun check = tool({"check", "brk2lnch.dat"});
        EXPECT_EQ(check.exit_code, accepted ? 0 : 1) << check.out << check.err;
        EXPECT_NE(check.out.find(c.words), std::string::npos) << check.out;
        if (!accepted) continue;
        // Each listed name is its slot without the line end.
        for (int k = 0; k < LEVEL_SLOTS; ++k) {
            std::string name = slots[k];
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
            bool plain = std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
            std::string number = (k < 9 ? " " : "") + std::to_string(k + 1) + "  ";
            if (plain) {
                EXPECT_NE(check.out.find(number + name + "\n"), std::string::npos) << "slot " << k << "\n" << check.out;
            }
        }
    }
}

TEST_F(ToolTest, UnpackRefusesWhatTheLauncherRefusesAndMakesNothing) {
    DataFileParts parts;
    parts.name_lines = standard_name_lines();
    parts.picture_size = 100;
    write("brk2lnch.dat", build_data_file(parts));
    ChildRun run = tool({"unpack", "brk2lnch.dat", "-o", "out"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("picture size is 100"), std::string::npos) << run.err;
    EXPECT_EQ(files(), std::set<std::string>{"brk2lnch.dat"});
}

struct PackRefusal {
    const char* label;
    std::string names;    // empty: no names file
    std::string picture;  // empty: no picture file
    std::vector<std::string> words;
};

std::string names_with(int line, const std::string& name, int count = 31) {
    std::string text;
    for (int k = 1; k <= count; ++k) text += (k == line ? name : "Level " + std::to_string(k)) + "\n";
    return text;
}

TEST_F(ToolTest, PackRefusesWhatDoesNotFitAndWritesNothing) {
    std::string good_names = names_with(0, "");
    std::string good_png = indexed_png(patterned_picture(240, 70, 256), 8);
    std::vector<PackRefusal> cases = {
        {"name too long", names_with(5, std::string(30, 'x')), good_png, {"names.txt line 5", "30 characters", "29"}},
        {"30 names", names_with(0, "", 30), good_png, {"30 names", "exactly 31"}},
        {"32 names", names_with(0, "", 32), good_png, {"32 names"}},
        {"a tab", names_with(2, "Old\tMill"), good_png, {"line 2, column 4", "U+0009"}},
        {"not in code page 437", names_with(7, "Toll \xE2\x82\xAC"), good_png, {"line 7, column 6", "U+20AC"}},
        {"a glyph the menu acts on", names_with(9, "Song \xE2\x99\xAA"), good_png, {"line 9, column 6", "code 13"}},
        {"not UTF-8", names_with(3, "Caf\xE9"), good_png, {"line 3, column 4", "not UTF-8"}},
        {"no names file", "", good_png, {"cannot read names.txt"}},
        {"wrong picture size",
         good_names,
         indexed_png(patterned_picture(320, 200, 256), 8),
         {"320 by 200", "240 by 70"}},
        {"RGB picture", good_names, rgb_png(240, 70), {"picture.png", "not indexed", "RGB"}},
        {"not a PNG", good_names, "GIF89a and so on", {"picture.png", "not a readable PNG"}},
        {"no picture file", good_names, "", {"cannot read picture.png"}},
        {"two problems at once",
         names_with(5, std::string(31, 'x')),
         rgb_png(64, 64),
         {"line 5", "not indexed", "64 by 64"}},
    };
    for (const PackRefusal& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(path("names.txt"));
        std::filesystem::remove(path("picture.png"));
        if (!c.names.empty()) write("names.txt", c.names);
        if (!c.picture.empty()) write("picture.png", c.picture);
        write("brk2lnch.dat", "an earlier file");
        std::set<std::string> before = files();
        ChildRun run = tool({"pack", "names.txt", "picture.png", "-o", "brk2lnch.dat"});
        EXPECT_EQ(run.exit_code, 1);
        for (const std::string& word : c.words)
            EXPECT_NE(run.err.find(word), std::string::npos) << word << "\n" << run.err;
        EXPECT_NE(run.err.find("nothing written"), std::string::npos);
        EXPECT_EQ(read_file(path("brk2lnch.dat")), "an earlier file");
        EXPECT_EQ(files(), before);
    }
}

TEST_F(ToolTest, PackThatCannotWriteLeavesNoTemporaryFile) {
    write("names.txt", names_with(0, ""));
    write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
    std::filesystem::create_directory(path("taken"));
    ChildRun run = tool({"pack", "names.txt", "picture.png", "-o", "taken"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("cannot write taken"), std::string::npos) << run.err;
    EXPECT_EQ(files(), (std::set<std::string>{"names.txt", "picture.png", "taken"}));
    EXPECT_EQ(tool({"pack", "names.txt", "picture.png", "-o", "missing/brk2lnch.dat"}).exit_code, 1);
}

struct OutputPlace {
    const char* label;
    std::function<void(const std::string& dir)> make;  // lays out "out" (and what it points to)
    const char* written;                               // the file that receives the data; "" when refused
    const char* words;                                 // in the refusal
};

// -o through a symbolic link replaces the link's target, in the target's
// folder, and leaves the link; any other file that is not regular is refused.
TEST_F(ToolTest, PackWritesThroughSymbolicLinksAndRefusesOtherSpecialFiles) {
    namespace fs = std::filesystem;
    std::vector<OutputPlace> places = {
        {"a link",
         [](const std::string& d) {
             write_file(d + "/target.dat", "old");
             fs::create_symlink("target.dat", d + "/out");
         },
         "target.dat", ""},
        {"a link into another folder, through a second link",
         [](const std::string& d) {
             fs::create_directory(d + "/game");
             write_file(d + "/game/brk2lnch.dat", "old");
             fs::create_symlink("game/brk2lnch.dat", d + "/middle");
             fs::create_symlink(d + "/middle", d + "/out");
         },
         "game/brk2lnch.dat", ""},
        {"a link to nothing yet", [](const std::string& d) { fs::create_symlink("new.dat", d + "/out"); }, "new.dat",
         ""},
        {"a FIFO", [](const std::string& d) { mkfifo((d + "/out").c_str(), 0644); }, "", "out: it is a FIFO"},
        {"a link to a device", [](const std::string& d) { fs::create_symlink("/dev/null", d + "/out"); }, "",
         "out: it is a device"},
        {"a link loop", [](const std::string& d) { fs::create_symlink("out", d + "/out"); }, "", "out: Too many"},
    };
    std::string names = names_with(0, "");
    for (const OutputPlace& place : places) {
        SCOPED_TRACE(place.label);
        for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
        write("names.txt", names);
        write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
        place.make(dir_.path());
        std::set<std::string> before = files();
        ChildRun run = tool({"pack", "names.txt", "picture.png", "-o", "out"});
        if (*place.written == '\0') {
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_NE(run.err.find(place.words), std::string::npos) << run.err;
            EXPECT_EQ(files(), before);
            continue;
        }
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(path("out")));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path(place.written))));
        EXPECT_EQ(read_file(path(place.written)).compare(0, 7, "BrkWAD:"), 0);
        before.insert(place.written);
        EXPECT_EQ(files(), before) << "no temporary file left behind";
    }
}

TEST_F(ToolTest, MisuseEndsWithCodeTwoAndHelpWithZero) {
    std::vector<std::vector<std::string>> misuses = {
        {},
        {"frobnicate"},
        {"pack", "names.txt", "picture.png"},
        {"pack", "names.txt", "-o", "x.dat"},
        {"pack", "names.txt", "picture.png", "-o"},
        {"pack", "a", "b", "-o", "x", "-o", "y"},
        {"unpack", "brk2lnch.dat"},
        {"check", "brk2lnch.dat", "-o", "x"},
        {"check", "--verbose", "brk2lnch.dat"},
    };
    for (const auto& arguments : misuses) {
        ChildRun run = tool(arguments);
        EXPECT_EQ(run.exit_code, 2) << testing::PrintToString(arguments);
        EXPECT_NE(run.err.find("Usage: brk2lnch-dat"), std::string::npos) << run.err;
    }
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--help"}, {"help"}, {"pack", "--help"}, {"unpack", "-h"}, {"check", "--help"}}) {
        ChildRun run = tool(arguments);
        EXPECT_EQ(run.exit_code, 0) << testing::PrintToString(arguments);
        EXPECT_EQ(
            run.out.rfind("Usage: brk2lnch-dat " + (arguments.size() > 1 ? arguments[0] : std::string("COMMAND")), 0),
            0u)
            << run.out;
    }
    EXPECT_EQ(files(), std::set<std::string>{});
}

// Inputs are regular files of the size their format allows: a device or a
// FIFO would otherwise be read for ever (or wait for ever) before anything
// could be refused.
TEST_F(ToolTest, InputsAreRegularFilesOfABoundedSize) {
    write("names.txt", names_with(0, ""));
    write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
    write("huge.txt", std::string(1 << 20, 'x'));
    mkfifo(path("fifo").c_str(), 0644);
    struct Case {
        std::vector<std::string> arguments;
        const char* words;
    };
    std::vector<Case> cases = {
        {{"check", "/dev/zero"}, "/dev/zero: it is a device"},
        {{"unpack", "/dev/urandom", "-o", "out"}, "/dev/urandom: it is a device"},
        {{"pack", "/dev/zero", "picture.png", "-o", "brk2lnch.dat"}, "/dev/zero: it is a device"},
        {{"pack", "names.txt", "/dev/urandom", "-o", "brk2lnch.dat"}, "/dev/urandom: it is a device"},
        {{"check", "fifo"}, "fifo: it is a FIFO"},
        {{"pack", "names.txt", "fifo", "-o", "brk2lnch.dat"}, "fifo: it is a FIFO"},
        {{"pack", "huge.txt", "picture.png", "-o", "brk2lnch.dat"}, "huge.txt is 1048576 bytes"},
        {{"pack", "names.txt", "huge.txt", "-o", "brk2lnch.dat"}, "huge.txt is 1048576 bytes"},
    };
    std::set<std::string> before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::vector<std::string> argv = c.arguments;
        argv.insert(argv.begin(), BRK2LNCH_DAT);
        ChildOptions options;
        options.directory = dir_.path();
        options.timeout_seconds = 10;
        ChildRun run = run_child(argv, options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE((run.out + run.err).find(c.words), std::string::npos) << run.out << run.err;
    }
    EXPECT_EQ(files(), before);

    // The launcher never reads past its picture: what follows it, however
    // long, changes nothing.
    DataFileParts parts;
    parts.name_lines = standard_name_lines();
    write("brk2lnch.dat", build_data_file(parts) + std::string(1 << 20, '\0'));
    EXPECT_EQ(tool({"check", "brk2lnch.dat"}).exit_code, 0);
}

// unpack writes both of its files or neither.
TEST_F(ToolTest, UnpackWritesNothingWhenOneOfItsFilesCannotBeWritten) {
    DataFileParts parts;
    parts.name_lines = standard_name_lines();
    write("brk2lnch.dat", build_data_file(parts));
    std::filesystem::create_directories(path("out/title.png"));
    ChildRun run = tool({"unpack", "brk2lnch.dat", "-o", "out"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("out/title.png: it is a directory"), std::string::npos) << run.err;
    EXPECT_EQ(files(), (std::set<std::string>{"brk2lnch.dat", "out", "out/title.png"}));
}

// The longest name a folder takes, and a file replaced keeps its mode.
TEST_F(ToolTest, OutputOfTheLongestNameAndAReplacedFilesMode) {
    write("names.txt", names_with(0, ""));
    write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
    std::string longest = std::string(250, 'n') + ".dat";
    ChildRun run = tool({"pack", "names.txt", "picture.png", "-o", longest});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(files(), (std::set<std::string>{"names.txt", "picture.png", longest}));

    write("private.dat", "an earlier file");
    chmod(path("private.dat").c_str(), 0600);
    ASSERT_EQ(tool({"pack", "names.txt", "picture.png", "-o", "private.dat"}).exit_code, 0);
    struct stat info;
    ASSERT_EQ(stat(path("private.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Past a file size limit the write fails (rather than the signal ending the
// tool half-way) and the temporary file goes.
TEST_F(ToolTest, PackUnderAFileSizeLimitLeavesNoTemporaryFile) {
    write("names.txt", names_with(0, ""));
    write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
    std::set<std::string> before = files();
    ChildOptions options;
    options.directory = dir_.path();
    ChildRun run = run_child({"/bin/sh", "-c", "ulimit -f 8 && exec \"$@\"", "sh", BRK2LNCH_DAT, "pack", "names.txt",
                              "picture.png", "-o", "small.dat"},
                             options);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(files(), before);
}

// The desktop command, run as a desktop's user runs it: the entry lands in
// `data` (XDG_DATA_HOME) under the test's folder.
class DesktopTest : public ToolTest {
protected:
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
    EXPECT_EQ(entry.keys["Name"], "game");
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
            int tx = x - 8, ty = y - 93;
            bool inside = tx >= 0 && tx < 240 && ty >= 0 && ty < 70;
            const auto& colour = title.palette[inside ? title.pixels[ty * 240 + tx] : 0];
            bool same = inside ? pixel[3] == 255 && std::equal(colour.begin(), colour.end(), pixel) : pixel[3] == 0;
            differ += same ? 0 : 1;
        }
    EXPECT_EQ(differ, 0);

    // Again, named: the same entry replaced; another folder, another entry.
    ASSERT_EQ(desktop({"game", "--name", "Brakmoor 2"}).exit_code, 0);
    ASSERT_EQ(entries(), written);
    EXPECT_EQ(read_entry(written[0]).keys["Name"], "Brakmoor 2");
    make_game_folder("other");
    ASSERT_EQ(desktop({"other"}).exit_code, 0);
    EXPECT_EQ(entries().size(), 2u);

    // Without XDG_DATA_HOME: ~/.local/share.
    ChildOptions options;
    options.directory = dir_.path();
    options.environment["XDG_DATA_HOME"] = std::nullopt;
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
// entry's Path and never becomes a key of its own or a part of the command.
TEST_F(DesktopTest, NoFolderNameChangesTheEntrysKeysOrItsCommand) {
    const std::vector<std::string> names = {
        "new\nExec=sh -c evil",
        "back\\slash\\n",
        " blank first",
        "tab\tand\rCR",
        "per%cent %f %u %%",
        "quote\" 'single'",
        "semi;colon=equals [Group]",
        "$HOME `id` $(id)",
        "Caf\xC3\xA9 \xE2\x96\x93",
    };
    std::set<std::string> keys = {"Type",    "Version", "Name", "Comment",  "Icon",
                                  "TryExec", "Exec",    "Path", "Terminal", "Categories"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        make_game_folder(name);
        std::vector<std::string> all = entries();
        ChildRun run = desktop({name});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::string file;
        for (const std::string& entry : entries())
            if (std::find(all.begin(), all.end(), entry) == all.end()) file = entry;
        ASSERT_FALSE(file.empty());
        expect_valid_entry(file);
        ReadEntry entry = read_entry(file);
        std::set<std::string> seen;
        for (const auto& [key, value] : entry.keys) seen.insert(key);
        EXPECT_EQ(seen, keys);
        EXPECT_EQ(entry.keys["Path"], std::filesystem::canonical(path(name)).string());
        EXPECT_EQ(entry.keys["Name"], name);
        EXPECT_EQ(entry.keys["Exec"], "brk2lnch");
    }
    // Not UTF-8, or a control code: no desktop entry can hold it.
    for (const std::string& name : {std::string("Caf\xE9"), std::string("bell\a")}) {
        make_game_folder(name);
        ChildRun run = desktop({name});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find("only UTF-8 text"), std::string::npos) << run.err;
    }
}

}  // namespace
