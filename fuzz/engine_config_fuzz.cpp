// SPDX-License-Identifier: GPL-2.0-or-later
// The four values written by name into an engine's config, on any file.
// Checked after each write:
//   - a second write of the same values changes nothing;
//   - every line that does not name one of the keys is kept byte for byte,
//     in its order, and so is the part of a key's line before its value;
//   - each key, wherever it stands, has its value, and a key the file
//     lacked is added as a line of its own at the end.
//
// Input: four bytes for the values (each taken modulo 16), then the file.
#include "fuzz_target.h"

#include "launch/engines.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end) {
        end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The line's first word, as the engines read a name.
std::string key_of(const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return line.substr(start, line.find_first_of(" \t\r\n", start) - start);
}

// A line around its value, the second word: what comes before it and what
// after; for a line without one, the key and the rest.
struct AroundValue {
    std::string before, value, after;
};
AroundValue around_value(const std::string& line) {
    size_t key_end = std::min(line.find_first_of(" \t\r\n", line.find_first_not_of(" \t")), line.size());
    size_t start = std::min(line.find_first_not_of(" \t", key_end), line.size());
    if (start == line.size() || line[start] == '\r' || line[start] == '\n')
        return {line.substr(0, key_end), "", line.substr(key_end)};
    size_t end = std::min(line.find_first_of(" \t\r\n", start), line.size());
    return {line.substr(0, start), line.substr(start, end - start), line.substr(end)};
}

const std::string* wanted(const Values& values, const std::string& key) {
    for (const auto& [name, value] : values)
        if (name == key) return &value;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const char* keys[] = {"sfx_volume", "music_volume", "use_mouse", "use_joystick"};
    Values values;
    for (int i = 0; i < 4; ++i) values.push_back({keys[i], std::to_string(data[i] % 16)});
    std::string before(reinterpret_cast<const char*>(data) + 4, size - 4);
    std::string after = with_config_values(before, values);
    fuzz_require(with_config_values(after, values) == after, "a second write changes nothing");

    std::vector<std::string> old_lines = lines_of(before), new_lines = lines_of(after);
    fuzz_require(new_lines.size() >= old_lines.size(), "no line is lost");
    std::vector<bool> found(values.size());
    for (size_t i = 0; i < new_lines.size(); ++i) {
        const std::string& line = new_lines[i];
        const std::string* value = wanted(values, key_of(line));
        AroundValue now = around_value(line);
        if (i < old_lines.size()) {
            const std::string& old_line = old_lines[i];
            // The last line may have got the line end the added lines need.
            bool kept = line == old_line || line == old_line + "\n" || line == old_line + "\r\n";
            if (value == nullptr) fuzz_require(kept, "a line of another key is kept");
            AroundValue was = around_value(old_line);
            std::string was_before = was.value.empty() ? was.before + " " : was.before;
            if (value != nullptr)
                fuzz_require(now.before == was_before && now.after.starts_with(was.after),
                             "a key's line is kept but for its value");
        } else {
            fuzz_require(value != nullptr, "only a missing key is added");
        }
        if (value == nullptr) continue;
        fuzz_require(now.value == *value, "each key has its value");
        for (size_t k = 0; k < values.size(); ++k) found[k] = found[k] || values[k].first == key_of(line);
    }
    for (bool key_found : found) fuzz_require(key_found, "every key is in the file");
    return 0;
}
