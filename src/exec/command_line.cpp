// SPDX-License-Identifier: GPL-2.0-or-later
#include "exec/command_line.h"

namespace exec {

namespace {

// Backslashes are ordinary characters unless a double quote follows them:
// then each pair stands for one, and an odd one makes the quote literal.
void append_quoted(std::string& line, const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += word;
        return;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    // Doubled before the closing quote, so that it stays a closing quote.
    line.append(backslashes * 2, '\\');
    line += '"';
}

}  // namespace

std::optional<std::string> windows_command_line(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].find('"') != std::string::npos) return std::nullopt;
    // The program's name ends at the first blank unless quoted, and knows
    // no escapes.
    const std::string& name = arguments[0];
    bool quote = name.empty() || name.find_first_of(" \t") != std::string::npos;
    std::string line = quote ? "\"" + name + "\"" : name;
    for (size_t i = 1; i < arguments.size(); ++i) {
        line += ' ';
        append_quoted(line, arguments[i]);
    }
    return line;
}

}  // namespace exec
