// SPDX-License-Identifier: GPL-2.0-or-later
// The DEFAULT.CFG update on any file and any settings, in a folder of its
// own. Checked after each update, as the README promises:
//   - a second update with the same settings changes nothing;
//   - no line end is crossed or moved, and outside the four lines' texts no
//     byte of the file changes;
//   - a line with room for its text gets it; one without is left alone;
//   - the file grows only when it ends before line 19, and then only by the
//     line end of its last line, empty lines and the texts as lines.
//
// Input: three signed 16-bit settings (sfx_volume, music_volume,
// control_device; little-endian), then the file's bytes.
#include "fuzz_target.h"

#include "hosts/headless/headless_host.h"
#include "launch/launch.h"
#include "pc/pc.h"
#include "state/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr const char* CONFIG = "DEFAULT.CFG";
constexpr size_t SETTINGS_SIZE = 6;
constexpr size_t NO_LINE = std::string::npos;

struct ConfigLine {
    int number;  // from 1
    std::string text;
};

// The launcher's texts for these settings, as DOOM's keys would have them.
void expected_texts(ConfigLine (&lines)[4]) {
    int mouse = launch_settings.control_device == CONTROL_MOUSE;
    int joystick = launch_settings.control_device == CONTROL_JOYSTICK;
    lines[0] = {2, "sfx_volume " + std::to_string(launch_settings.sfx_volume) + " "};
    lines[1] = {3, "music_volume " + std::to_string(launch_settings.music_volume) + " "};
    lines[2] = {15, "use_mouse " + std::to_string(mouse) + " "};
    lines[3] = {19, "use_joystick " + std::to_string(joystick) + " "};
}

// Where line `number` (from 1) begins, or NO_LINE when fewer line ends
// come before it.
size_t line_start(const std::string& file, int number) {
    size_t at = 0;
    for (int line = 1; line < number; ++line) {
        at = file.find('\n', at);
        if (at == NO_LINE) return NO_LINE;
        ++at;
    }
    return at;
}

size_t line_end(const std::string& file, size_t start) {
    size_t end = file.find('\n', start);
    return end == NO_LINE ? file.size() : end;
}

// Line 1's own line end; CR LF when it has none.
std::string line_end_style(const std::string& file) {
    size_t end = file.find('\n');
    return end != NO_LINE && (end == 0 || file[end - 1] != '\r') ? "\n" : "\r\n";
}

bool ends_before_line_19(const std::string& file) {
    size_t start = line_start(file, 19);
    return start == NO_LINE || start == file.size();
}

// The update works on DEFAULT.CFG in the current folder, so each update runs
// in a folder of its own, made for it and removed after it, and then goes
// back: libFuzzer reads its corpus and writes its findings by paths relative
// to where it started.
class OwnFolder {
public:
    OwnFolder() {
        static headless::HeadlessHost host{headless::Script{}};
        pc::install_host(&host);
        fuzz_require(starting_ >= 0 && mkdtemp(name_) != nullptr && chdir(name_) == 0, "a folder of its own");
    }
    ~OwnFolder() {
        fuzz_require(fchdir(starting_) == 0, "the starting folder is entered again");
        close(starting_);
        std::filesystem::remove_all(name_);
    }

private:
    int starting_ = open(".", O_RDONLY | O_DIRECTORY);
    char name_[40] = "/tmp/brk2lnch-config-fuzz-XXXXXX";
};

std::string read_config() {
    std::ifstream in(CONFIG, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string update(const std::string& file) {
    OwnFolder folder;
    std::ofstream(CONFIG, std::ios::binary | std::ios::trunc) << file;
    write_game_config();
    return read_config();
}

// The room of a line that was in the file: its characters and the CR of
// its line end. An unended last line that the padding ends has the room of
// that line end's CR too, so the first update writes what a second would;
// one that nothing ends has only its characters.
size_t room_of(const std::string& before, size_t start, bool grows) {
    size_t end = line_end(before, start);
    size_t room = end - start;
    if (end == before.size() && grows) room += line_end_style(before).size() - 1;
    return room;
}

// A line that was in the file gets its text at its start when it has room
// for it, and is left as it was when it has not. Returns where the update
// may have changed bytes: [start, until).
size_t check_old_line(const std::string& before, const std::string& after, const ConfigLine& line, size_t start,
                      bool grows) {
    bool room = room_of(before, start, grows) >= line.text.size();
    bool written = after.compare(start, line.text.size(), line.text) == 0;
    fuzz_require(written || !room, "a line with room for its text gets it");
    fuzz_require(room || !written, "a line without room for its text is left alone");
    return room ? start + line.text.size() : start;
}

// What follows the old end of the file, from `seam` on (past a text that ran
// over the end): the old last line's line end, then lines that are empty or
// the text of their line, each with line 1's line end, up to line 19.
void check_added_lines(const std::string& before, const std::string& after, const ConfigLine (&lines)[4], size_t seam) {
    std::string style = line_end_style(before);
    size_t at = seam;
    if (!before.empty() && before.back() != '\n') {
        size_t end = after.find('\n', at);
        fuzz_require(end != NO_LINE, "the old last line gets a line end");
        std::string ending = after.substr(at, end + 1 - at);
        // A text that took the room of the CR to come leaves the LF alone.
        fuzz_require(ending == style || (seam > before.size() && ending == "\n"),
                     "the old last line is ended in the file's style");
        at = end + 1;
    }
    for (int number = 1; number <= 19; ++number) {
        if (line_start(after, number) != at) continue;
        std::string expected = style;
        for (const ConfigLine& line : lines)
            if (line.number == number) expected = line.text + style;
        fuzz_require(after.compare(at, expected.size(), expected) == 0, "an added line is empty or its text");
        at += expected.size();
    }
    fuzz_require(at == after.size(), "nothing follows line 19 in the added lines");
}

void check_update(const std::string& before, const std::string& after) {
    ConfigLine lines[4];
    expected_texts(lines);
    bool grows = ends_before_line_19(before);
    fuzz_require(grows ? after.size() > before.size() : after.size() == before.size(),
                 "the file grows exactly when it ends before line 19");
    std::string changeable(before.size(), 0);
    size_t seam = before.size();
    for (const ConfigLine& line : lines) {
        size_t start = line_start(before, line.number);
        if (start == NO_LINE || start >= before.size()) continue;
        size_t until = check_old_line(before, after, line, start, grows);
        for (size_t at = start; at < until && at < before.size(); ++at) changeable[at] = 1;
        seam = std::max(seam, until);
    }
    for (size_t at = 0; at < before.size(); ++at) {
        fuzz_require(changeable[at] || after[at] == before[at], "bytes outside the texts stay");
        fuzz_require((after[at] == '\n') == (before[at] == '\n'), "line ends are neither crossed nor moved");
    }
    if (grows) check_added_lines(before, after, lines, seam);
}

int16_t setting(const uint8_t* bytes) { return static_cast<int16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < SETTINGS_SIZE) return 0;
    launch_settings.sfx_volume = setting(data);
    launch_settings.music_volume = setting(data + 2);
    launch_settings.control_device = setting(data + 4);
    std::string before(reinterpret_cast<const char*>(data + SETTINGS_SIZE), size - SETTINGS_SIZE);
    std::string after = update(before);
    check_update(before, after);
    fuzz_require(update(after) == after, "a second update changes nothing");
    return 0;
}
