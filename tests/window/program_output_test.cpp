// SPDX-License-Identifier: GPL-2.0-or-later
// A program's output caught while it runs and written onto the text screen
// (the writing rules themselves are the teletype's, tests/pc).
#include "hosts/window/program_output.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

extern char** environ;

namespace {

std::string row_text(int row) {
    std::string text;
    for (const pc::Cell& cell : pc::display().text[row]) text += static_cast<char>(cell.character);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

TEST(ProgramOutput, LinesEndWithLineFeedAndNothingIsInterpreted) {
    headless::HeadlessHost host{headless::Script()};
    pc::install_host(&host);
    struct Case {
        std::string bytes;
        std::string first_row, second_row;
        int cursor_column, cursor_row;
    };
    const Case cases[] = {
        {"one\ntwo\n", "one", "two", 0, 2},
        {"one\r\ntwo", "one", "two", 3, 1},
        {"\x1b[31mred\x1b[0m", "\x1b[31mred\x1b[0m", "", 12, 0},
        {"a\tb\n", "a       b", "", 0, 1},
    };
    for (const Case& c : cases) {
        pc::set_video_mode(pc::VIDEO_MODE_TEXT);
        window::write_onto_screen(c.bytes);
        EXPECT_EQ(row_text(0), c.first_row) << c.bytes;
        EXPECT_EQ(row_text(1), c.second_row) << c.bytes;
        EXPECT_EQ(pc::display().cursor_column, c.cursor_column) << c.bytes;
        EXPECT_EQ(pc::display().cursor_row, c.cursor_row) << c.bytes;
        EXPECT_EQ(pc::display().text[0][0].attribute, pc::DEFAULT_ATTRIBUTE);
    }
    // At the bottom the screen scrolls.
    pc::set_video_mode(pc::VIDEO_MODE_TEXT);
    for (int line = 1; line <= 26; ++line) window::write_onto_screen("line " + std::to_string(line) + "\n");
    EXPECT_EQ(row_text(0), "line 3");
    EXPECT_EQ(row_text(23), "line 26");
    EXPECT_EQ(row_text(24), "");
}

TEST(ProgramOutput, BothStreamsOfTheProgramAreCaught) {
    window::ProgramOutput output;
    ASSERT_TRUE(output.catch_output());
    // More than a pipe holds, so that a reader must drain it meanwhile.
    const char* argv[] = {"/bin/sh", "-c", "echo out; echo err >&2; head -c 200000 /dev/zero | tr '\\0' x", nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    waitpid(child, &status, 0);
    std::string caught = output.take_output();
    EXPECT_EQ(caught.size(), window::ProgramOutput::OUTPUT_LIMIT);
    EXPECT_EQ(caught.back(), 'x');
    ASSERT_TRUE(output.catch_output());
    const char* short_argv[] = {"/bin/sh", "-c", "echo out; echo err >&2", nullptr};
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(short_argv), environ), 0);
    waitpid(child, &status, 0);
    EXPECT_EQ(output.take_output(), "out\nerr\n");
}

TEST(ProgramOutput, AChildLeftWritingDoesNotHoldTheLauncher) {
    // Taken on a thread of its own, so that a failure ends the test, not the
    // run: the output and the thread are then left behind.
    auto* output = new window::ProgramOutput;
    ASSERT_TRUE(output->catch_output());
    // The leftover loop ends on its own once nobody reads the pipe.
    const char* argv[] = {"/bin/sh", "-c", "(while :; do echo tick; sleep 0.01; done) & echo out", nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    waitpid(child, &status, 0);
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> taken = result->get_future();
    std::thread([result, output] { result->set_value(output->take_output()); }).detach();
    ASSERT_EQ(taken.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "still taking output";
    EXPECT_EQ(taken.get().rfind("out\n", 0), 0u);
    delete output;
}
