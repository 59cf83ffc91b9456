// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows command line a word list is joined into. Under wine the
// system's own split checks each line; on every system the table does.
#include "exec/command_line.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "pc/wide_text.h"

#include <windows.h>
#endif

namespace {

using Words = std::vector<std::string>;

#ifdef _WIN32
// What the system's own split gives for the line.
Words split_by_windows(const std::string& line) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(pc::wide_text(line).c_str(), &count);
    Words split;
    for (int i = 0; i < count; ++i) split.push_back(pc::utf8_text(words[i]));
    LocalFree(words);
    return split;
}
#endif

TEST(WindowsCommandLine, EachWordComesBackAsItWas) {
    const struct {
        Words words;
        const char* line;
    } cases[] = {
        {{"doom2.exe", "-file", "brakmoo2.wad", "-warp", "7"}, "doom2.exe -file brakmoo2.wad -warp 7"},
        {{"C:/Program Files/DOSBox/dosbox.exe", "-c", "mount c C:/games"},
         "\"C:/Program Files/DOSBox/dosbox.exe\" -c \"mount c C:/games\""},
        {{"a.exe", ""}, "a.exe \"\""},
        {{"a.exe", "say \"hi\""}, "a.exe \"say \\\"hi\\\"\""},
        // Backslashes count only before a quote, or before the closing one.
        {{"a.exe", "C:\\dir\\"}, "a.exe C:\\dir\\"},
        {{"a.exe", "C:\\my dir\\"}, "a.exe \"C:\\my dir\\\\\""},
        {{"a.exe", "\\\"x"}, "a.exe \"\\\\\\\"x\""},
        {{"a.exe", "tab\there", "new\nline"}, "a.exe \"tab\there\" \"new\nline\""},
        {{"a b.exe"}, "\"a b.exe\""},
        {{"caf\xC3\xA9.exe", "\xC3\xA9t\xC3\xA9"}, "caf\xC3\xA9.exe \xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases) {
        std::optional<std::string> line = exec::windows_command_line(c.words);
        ASSERT_TRUE(line.has_value()) << c.line;
        EXPECT_EQ(*line, c.line);
#ifdef _WIN32
        EXPECT_EQ(split_by_windows(*line), c.words) << c.line;
#endif
    }
}

TEST(WindowsCommandLine, AProgramNameWithAQuoteCannotBeSaid) {
    EXPECT_FALSE(exec::windows_command_line({"a\"b.exe", "x"}).has_value());
    EXPECT_FALSE(exec::windows_command_line({}).has_value());
}

}  // namespace
