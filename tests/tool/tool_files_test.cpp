// SPDX-License-Identifier: GPL-2.0-or-later
// brk2lnch-dat's files: inputs read only when regular and of a size the
// format allows, outputs written whole, under any name and limit.
#include "png_fixtures.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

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

// A name longer than a folder takes: refused before anything is written,
// and no temporary file is left (its own name is cut to fit, the final
// one cannot be).
TEST_F(ToolTest, AnOutputNameOverTheLongestIsRefusedAndLeavesNothing) {
    write("names.txt", names_with(0, ""));
    write("picture.png", indexed_png(patterned_picture(240, 70, 256), 8));
    std::set<std::string> before = files();
    ChildRun run = tool({"pack", "names.txt", "picture.png", "-o", std::string(252, 'n') + ".dat"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("File name too long"), std::string::npos) << run.err;
    EXPECT_EQ(files(), before);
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

}  // namespace
