// SPDX-License-Identifier: GPL-2.0-or-later
// brk2lnch-dat as an author runs it: pack and unpack undo each other, check
// agrees with the launcher's reader, and every refusal names its problem and
// leaves the output untouched.
#include "png_fixtures.h"
#include "support/child_process.h"
#include "tool_fixture.h"

#include "data/launcher_data.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

// The picture has 16 colours at 4 bits, so pack has to widen the indices to a byte each and fill
// up the palette. The launcher's own reader judges the packed file before unpack does, so that a
// mistake pack and unpack share does not cancel out.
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
    // 240 * 70 pixels at one byte each, although the PNG held two in a byte.
    EXPECT_EQ(title_picture_size, 16800);
    EXPECT_EQ(std::memcmp(title_picture, picture.pixels.data(), 16800), 0);
    // Entry 15 of the pattern is (15, 240, 45). Entry 16 would have green 239 if the pattern went
    // on, so the 0 below shows that it was filled in.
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
    // The data file keeps no count of the colours used, so all 256 entries come back and only the
    // first 16 can be compared with the original.
    EXPECT_EQ(back.palette_size, 256);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(back.palette[i], picture.palette[i]) << "entry " << i;

    ChildRun repacked = tool({"pack", "out/names.txt", "out/title.png", "-o", "again.dat"});
    ASSERT_EQ(repacked.exit_code, 0) << repacked.err;
    // The unpacked PNG has 256 palette entries where the first had 16, yet the data file must come
    // out the same byte for byte.
    EXPECT_EQ(read_file(path("again.dat")), read_file(path("brk2lnch.dat")));
}

// A byte order mark that was kept would show up in the first name, and a CR that was counted would
// push the 29 letter line over its limit. Comparing the two data files whole catches both.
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

// Callers give the size as good.size() less some bytes, so the cut is placed from the end of the
// file.
std::string cut(std::string bytes, size_t size) { return bytes.substr(0, size); }

std::vector<DamagedFile> damaged_files() {
    // Starts from parts that make a good file and lets `change` alter them, so that each case
    // built with it differs from "good" only in what its lambda sets.
    auto with = [](auto change) {
        DataFileParts parts;
        parts.name_lines = standard_name_lines();
        change(parts);
        return build_data_file(parts);
    };
    std::string good = with([](DataFileParts&) {});
    std::string lf_names;
    for (int k = 1; k <= 31; ++k) lf_names += "Level " + std::to_string(k) + "\n";
    // The picture comes last, so taking its 16800 bytes and 300 more off the end cuts into the
    // section before it. 0x8000 is negative as a signed 16 bit number, and 16799 is one byte short
    // of 240 * 70. The magic with a zero passes its length of 7, or the string would stop after
    // "Brk". 29 letters with CR LF make 31 bytes and fill a slot with no zero left; 40 letters run
    // past the slot before any line end.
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

// The launcher's reader decides what is right: the expected exit code is taken from it and not
// from the table, so check has to follow the reader wherever the two could part.
TEST_F(ToolTest, CheckAgreesWithTheLaunchersReader) {
    for (const DamagedFile& c : damaged_files()) {
        SCOPED_TRACE(c.label);
        write("brk2lnch.dat", c.bytes);
        bool accepted = launcher_reads("brk2lnch.dat");
        std::vector<std::string> slots;
        // strnlen stops at the slot's 31 bytes, because a line that fills its slot has no zero of
        // its own and would run on into the next name.
        for (int k = 0; k < LEVEL_SLOTS; ++k) slots.push_back(std::string(level_name(k), strnlen(level_name(k), 31)));
        // TearDown runs once, after the last case, so each case's picture is released here. The
        // null keeps TearDown from releasing it twice.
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
            // Printable ASCII has the same bytes in code page 437 and in UTF-8, so only such names
            // are looked for as they stand. An empty name counts as plain.
            bool plain = std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; });
            // Numbers are right-aligned to two places: slot 0 is listed as " 1  " and slot 9 as
            // "10  ".
            std::string number = (k < 9 ? " " : "") + std::to_string(k + 1) + "  ";
            if (plain) {
                EXPECT_NE(check.out.find(number + name + "\n"), std::string::npos) << "slot " << k << "\n" << check.out;
            }
        }
    }
}

// The comparison of files() also shows that the folder "out" was not made.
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
        // Inputs of the case before must go, or "no names file" and "no picture file" would find
        // them. On the first round there is nothing to remove, which is no error.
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

// A folder already has the output's name, so the data cannot be put in its place. The last run
// names a folder that does not exist: pack does not create it, while unpack does make its output
// folder.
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
    // A relative link target counts from the link's own folder, so "target.dat" lies beside "out".
    // The second place chains a link with an absolute target to one with a relative target, and
    // both must be followed. In the third the target does not exist and has to be created. The
    // loop is a link to itself, which the system gives up on with "Too many levels of symbolic
    // links".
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
        // Each place starts from an empty folder. remove_all deletes a link itself and not what it
        // points to, which matters for the link to /dev/null.
        for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove_all(entry.path());
        write("names.txt", names);
        write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
        place.make(dir_.path());
        std::set<std::string> before = files();
        ChildRun run = tool({"pack", "names.txt", "picture.png", "-o", "out"});
        // An empty `written` marks a place that must be refused, with the folder left as it was.
        if (*place.written == '\0') {
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_NE(run.err.find(place.words), std::string::npos) << run.err;
            EXPECT_EQ(files(), before);
            continue;
        }
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(path("out")));
        // symlink_status does not follow links, so the target itself has to be a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path(place.written))));
        EXPECT_EQ(read_file(path(place.written)).compare(0, 7, "BrkWAD:"), 0);
        // Changes nothing when the target was there before; for the link to nothing it adds
        // "new.dat", the one new file allowed.
        before.insert(place.written);
        EXPECT_EQ(files(), before) << "no temporary file left behind";
    }
}

TEST_F(ToolTest, MisuseEndsWithCodeTwoAndHelpWithZero) {
    // None of the named files exists, so code 2 rather than 1 shows that the command line is
    // judged before a file is opened. The cases cover a missing or unknown command, a missing
    // operand, -o absent, without its value, given twice or given to check, and an unknown option.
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
        // rfind with position 0 matches only at the very start of the output. Help after a command
        // must show that command's usage, as in "Usage: brk2lnch-dat pack"; help alone shows the
        // general one with COMMAND. It goes to standard output, whereas misuse prints its usage to
        // standard error.
        EXPECT_EQ(
            run.out.rfind("Usage: brk2lnch-dat " + (arguments.size() > 1 ? arguments[0] : std::string("COMMAND")), 0),
            0u)
            << run.out;
    }
    EXPECT_EQ(files(), std::set<std::string>{});
}

}  // namespace
