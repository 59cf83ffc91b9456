// The DEFAULT.CFG update: the volumes and the control device written in place
// over the starts of lines 2, 3, 15 and 19, where DOOM keeps those keys. The
// file is not parsed; only its line ends are counted.
#include "launch/launch.h"

#include "console/console.h"
#include "pc/pc.h"
#include "state/state.h"

#include <cerrno>
#include <cstring>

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
// the CR of its line end, never its LF. The position is kept.
long line_room(std::FILE* file, bool& no_line) {
    long start = std::ftell(file);
    long room = 0;
    int c;
    while ((c = std::getc(file)) != EOF && c != '\n') ++room;
    no_line = c == EOF && room == 0;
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
// left as it is: the text must never run over the line end into the next line.
int write_config_text(std::FILE* file, const ConfigText& text) {
    errno = 0;
    int16_t lines = skip_config_lines(text.lines_before, file);
    if (std::ferror(file)) return error_or(EIO);
    bool no_line = false;
    long room = lines == text.lines_before ? line_room(file, no_line) : 0;
    if (std::ferror(file)) return error_or(EIO);
    if (lines < text.lines_before || no_line) return append_as_line(file, lines, text, line_end_style(file));
    if (room < static_cast<long>(std::strlen(text.text))) return 0;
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

// On the cleared screen before the game: the game still starts, with the
// settings it had.
void report_not_saved(int error) {
    console_printf("%s not saved: %s\r\n", GAME_CONFIG_FILE, std::strerror(error));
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
    // Update without creating or truncating: a missing file stays missing.
    std::FILE* file = std::fopen(pc::dos_file_name(GAME_CONFIG_FILE).c_str(), "rb+");
    if (file == nullptr) {
        report_not_saved(errno);
        return;
    }
    int error = 0;
    for (const ConfigText& text : texts)
        if (error == 0) error = write_config_text(file, text);
    // Closing puts the last text into the file before the game reads it.
    if (std::fclose(file) != 0 && error == 0) error = error_or(EIO);
    if (error != 0) report_not_saved(error);
}
