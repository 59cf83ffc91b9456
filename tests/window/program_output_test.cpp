// SPDX-License-Identifier: GPL-2.0-or-later
// A program's output caught while it runs and written onto the text screen
// (the writing rules themselves are the teletype's, tests/pc).
#include "hosts/window/program_output.h"
#include "hosts/headless/headless_host.h"
#include "hosts/window/program_text.h"
#include "pc/pc.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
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

TEST(ProgramOutput, LinesEndWithLineFeed) {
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
        {"\x1b[31mred\x1b[0m", "red", "", 3, 0},
        {"a\tb\n", "a       b", "", 0, 1},
    };
    for (const Case& c : cases) {
        pc::set_video_mode(pc::VIDEO_MODE_TEXT);
        window::write_onto_screen(c.bytes);
        EXPECT_EQ(row_text(0), c.first_row) << c.bytes;
        EXPECT_EQ(row_text(1), c.second_row) << c.bytes;
        EXPECT_EQ(pc::display().cursor_column, c.cursor_column) << c.bytes;
        EXPECT_EQ(pc::display().cursor_row, c.cursor_row) << c.bytes;
    }
    // At the bottom the screen scrolls.
    pc::set_video_mode(pc::VIDEO_MODE_TEXT);
    for (int line = 1; line <= 26; ++line) window::write_onto_screen("line " + std::to_string(line) + "\n");
    EXPECT_EQ(row_text(0), "line 3");
    EXPECT_EQ(row_text(23), "line 26");
    EXPECT_EQ(row_text(24), "");
}

// Each shown byte as its glyph, then its attribute in hex after a colon.
std::string shown(std::string_view output) {
    std::string text;
    char attribute[8];
    for (window::ScreenByte byte : window::screen_text_of(output)) {
        std::snprintf(attribute, sizeof attribute, ":%02X ", byte.attribute);
        text += static_cast<char>(byte.byte) + std::string(attribute);
    }
    return text;
}

TEST(ProgramOutput, UnicodeAsCodePage437AndColourSequencesAsAttributes) {
    struct Case {
        std::string output, shown;
    };
    const Case cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "G:07 r:07 \x81:07 \xE1:07 e:07 "},
        // Box drawing and shades; a character without a glyph; ◘ would be BS.
        {"\xE2\x94\x8C\xE2\x96\x91\xE2\x96\x93", "\xDA:07 \xB0:07 \xB2:07 "},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x97\x98", "?:07 ?:07 ?:07 "},
        // Not UTF-8: a lone continuation, an overlong form, a cut sequence.
        {"\x80\xC0\xAF\xE2\x94", "?:07 ?:07 ?:07 ?:07 ?:07 "},
        // The 16 colours, bold as bright, reset, defaults, backgrounds of 8.
        {"\x1B[1;31mA\x1B[0mB\x1B[94;42mC\x1B[39;49mD\x1B[mE", "A:0C B:07 C:29 D:07 E:07 "},
        {"\x1B[33;1mA\x1B[22mB\x1B[105;30mC", "A:0E B:06 C:50 "},
        // Other sequences dropped whole, controls kept.
        {"\x1B[2J\x1B[?25la\x1B]0;title\x07"
         "b\x1B(Bc\x1B[5;3Hd\r\n",
         "a:07 b:07 c:07 d:07 \r:07 \n:07 "},
        {"x\x1B[31", "x:07 "},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.output), c.shown) << c.output;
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
    // The leftover loop ends on its own once nobody reads the pipe. It
    // starts after "out": started first, a loaded machine may run it first.
    const char* argv[] = {"/bin/sh", "-c", "echo out; (while :; do echo tick; sleep 0.01; done) &", nullptr};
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
