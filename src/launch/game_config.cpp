// SPDX-License-Identifier: GPL-2.0-or-later
// The DEFAULT.CFG update: the volumes and the control device written in place
// over the starts of lines 2, 3, 15 and 19, where DOOM keeps those keys. The
// file is not parsed; only its line ends are counted.
#include "launch/launch.h"

#include "console/console.h"
#include "pc/dos_files.h"
#include "pc/dos_open.h"
#include "state/state.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* GAME_CONFIG_FILE = "DEFAULT.CFG";

struct ConfigText {
    int16_t lines_before;
    char text[24];
};

// The file's own line end, as its first line has it (line 1 is never
// written); CR LF, as DOOM writes under DOS, when it has none.
const char* line_end_style(std::FILE* file) {
    std::rewind(file);
    int previous = EOF, c;
    while ((c = std::getc(file)) != EOF && c != '\n') previous = c;
    return c == '\n' && previous != '\r' ? "\n" : "\r\n";
}

// What a text may cover at the current position: the line's characters and
// the CR of its line end, never its LF. `unended` says the line is the last
// and has no line end. The position is kept.
long line_room(std::FILE* file, bool& no_line, bool& unended) {
    long start = std::ftell(file);
    long room = 0;
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n') ++room;
    no_line = c == EOF && room == 0;
    unended = c == EOF;
    // Also turns the update stream from reading to writing.
    std::fseek(file, start, SEEK_SET);
    return room;
}

int error_or(int fallback) { return errno != 0 ? errno : fallback; }

bool put(std::FILE* file, const char* text) { return std::fputs(text, file) >= 0; }

// The file ends before the text's line: its unended last line is ended, the
// lines still missing are added empty, and the text becomes a line of its
// own, so that the next update finds it in place and changes nothing.
int append_as_line(std::FILE* file, int16_t lines, const ConfigText& text, const char* line_end) {
    bool unended = std::fseek(file, -1, SEEK_END) == 0 && std::getc(file) != '\n';
    errno = 0;  // an empty file has no last byte to look at
    if (std::fseek(file, 0, SEEK_END) != 0) return error_or(EIO);
    bool written = !unended || put(file, line_end);
    if (unended) ++lines;
    for (; written && lines < text.lines_before; ++lines) written = put(file, line_end);
    written = written && put(file, text.text) && put(file, line_end);
    return written ? 0 : error_or(EIO);
}

// One text at the start of its line. A line with less room than the text is
// left as it is, and `no_room` says so: the text must never run over the
// line end into the next line.
int write_config_text(std::FILE* file, const ConfigText& text, bool& no_room) {
    errno = 0;
    const char* line_end = line_end_style(file);
    int16_t lines = skip_config_lines(text.lines_before, file);
    if (std::ferror(file)) return error_or(EIO);
    bool no_line = false, unended = false;
    long room = lines == text.lines_before ? line_room(file, no_line, unended) : 0;
    // An unended last line before line 19 gets its line end from the lines
    // added after it: it has the room of that line end's CR too, so the first
    // Run writes what a second would.
    if (unended && text.lines_before < 18 && line_end[0] == '\r') ++room;
    if (std::ferror(file)) return error_or(EIO);
    if (lines < text.lines_before || no_line) return append_as_line(file, lines, text, line_end);
    no_room = room < static_cast<long>(std::strlen(text.text));
    if (no_room) return 0;
    return put(file, text.text) ? 0 : error_or(EIO);
}

void format_config_texts(ConfigText (&texts)[4]) {
    int use_mouse = launch_settings.control_device == CONTROL_MOUSE ? 1 : 0;
    int use_joystick = launch_settings.control_device == CONTROL_JOYSTICK ? 1 : 0;
    texts[0].lines_before = 1;
    std::snprintf(texts[0].text, sizeof texts[0].text, "sfx_volume %i ", launch_settings.sfx_volume);
    texts[1].lines_before = 2;
    std::snprintf(texts[1].text, sizeof texts[1].text, "music_volume %i ", launch_settings.music_volume);
    texts[2].lines_before = 14;
    std::snprintf(texts[2].text, sizeof texts[2].text, "use_mouse %i ", use_mouse);
    texts[3].lines_before = 18;
    std::snprintf(texts[3].text, sizeof texts[3].text, "use_joystick %i ", use_joystick);
}

// On the cleared screen before the game, one line: the game still starts,
// with the settings it had.
void report_not_saved(const std::string& reason) {
    console_printf("%s not saved: %s\r\n", GAME_CONFIG_FILE, reason.c_str());
}

// The lines left unchanged, as "line 3" or "lines 2, 3 and 19".
void report_no_room(const std::vector<int>& lines) {
    std::string which = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size(); ++i)
        which += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
    console_printf("%s %s unchanged: no room for the new value\r\n", GAME_CONFIG_FILE, which.c_str());
}

// The one file the name stands for, or "" with the reason there is none. A
// file of exactly that name is the one, whatever else matches; without it,
// two names in other letters leave no way to choose.
std::string config_file_name(std::string& reason) {
    std::vector<std::string> matches = pc::dos_file_matches(GAME_CONFIG_FILE);
    if (matches.empty()) reason = std::strerror(ENOENT);
    if (matches.size() == 2) reason = "the name is ambiguous, " + matches[0] + " or " + matches[1];
    if (matches.size() > 2) reason = "the name is ambiguous, " + matches[0] + ", " + matches[1] + " or others";
    return matches.size() == 1 ? matches.front() : "";
}

// Only a regular file is updated: a FIFO would block the Run for good and a
// device never let it end. Its length is kept so that a failed Run can put
// it back.
std::FILE* open_config_file(const std::string& name, long long& length, std::string& reason) {
    pc::OpenedFile opened = pc::open_regular_file(name, pc::FileUse::update);
    if (opened.stream == nullptr) reason = opened.not_regular ? "not a regular file" : std::strerror(errno);
    length = opened.length;
    return opened.stream;
}

// The four texts in their order, up to the first error; the lines without
// room for theirs (counted from 1) into `no_room_lines`.
int write_config_texts(std::FILE* file, const ConfigText (&texts)[4], std::vector<int>& no_room_lines) {
    for (const ConfigText& text : texts) {
        bool no_room = false;
        if (int error = write_config_text(file, text, no_room)) return error;
        if (no_room) no_room_lines.push_back(text.lines_before + 1);
    }
    return 0;
}

}  // namespace

int16_t skip_config_lines(int16_t count, std::FILE* file) {
    std::rewind(file);
    int16_t lines = 0;
    int c;
    while (lines < count && (c = std::getc(file)) != EOF)
        if (c == '\n') ++lines;
    // Also turns the update stream from reading to writing.
    std::fseek(file, std::ftell(file), SEEK_SET);
    return lines;
}

void write_game_config() {
    ConfigText texts[4];
    format_config_texts(texts);
    std::string reason;
    long long length_before = 0;
    std::string name = config_file_name(reason);
    // Update without creating or truncating: a missing file stays missing.
    std::FILE* file = name.empty() ? nullptr : open_config_file(name, length_before, reason);
    if (file == nullptr) return report_not_saved(reason);
    // Kept past the close, for putting the length back after a failure.
    pc::FileHold length_keeper(file);
    pc::FileSizeLimitIsAnError file_limit;
    std::vector<int> no_room_lines;
    int error = write_config_texts(file, texts, no_room_lines);
    // Closing puts the last text into the file before the game reads it.
    if (std::fclose(file) != 0 && error == 0) error = error_or(EIO);
    // Lines added at the end go in whole or not at all: half a line end
    // would become a stray line at the next Run. What the texts replaced in
    // place stays; a failure here leaves nothing better to do.
    if (error != 0) length_keeper.cut_to(length_before);
    if (error != 0) return report_not_saved(std::strerror(error));
    if (!no_room_lines.empty()) report_no_room(no_room_lines);
}
