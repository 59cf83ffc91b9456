/*
 * Renders a config file's text from one key table and writes a shell script that records how it
 * was started. Config text goes from the table through doom_config_lines to with_lines, which cuts
 * it into lines, swaps some and joins the rest back byte for byte. The script leaves its findings
 * in record files, which a test reads once the script has ended.
 */
#include "game_folder.h"

#include "support/fixtures.h"

#include <sys/stat.h>

namespace {

const std::pair<const char*, const char*> DOOM_KEYS[] = {
    {"mouse_sensitivity", "5"}, {"sfx_volume", "8"},     {"music_volume", "8"},     {"show_messages", "1"},
    {"key_right", "77"},        {"key_left", "75"},      {"key_up", "72"},          {"key_down", "80"},
    {"key_strafeleft", "51"},   {"key_straferight", "52"}, {"key_fire", "29"},      {"key_use", "57"},
    {"key_strafe", "56"},       {"key_speed", "54"},     {"use_mouse", "1"},        {"mouseb_fire", "0"},
    {"mouseb_strafe", "1"},     {"mouseb_forward", "2"}, {"use_joystick", "0"},     {"joyb_fire", "0"},
    {"joyb_strafe", "1"},       {"joyb_use", "3"},       {"joyb_speed", "2"},       {"screenblocks", "9"},
    {"detaillevel", "0"},       {"snd_channels", "3"},   {"chatmacro0", "\"No\""},
};

// Lines keep their '\n', so joining them gives the file back: "a\r\nb" becomes "a\r\n" and "b",
// and an empty file gives no lines.
std::vector<std::string> split_lines(const std::string& file) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        end = end == std::string::npos ? file.size() : end + 1;
        lines.push_back(file.substr(start, end - start));
        start = end;
    }
    return lines;
}

}  // namespace

std::string doom_config_lines(int count) {
    std::string file;
    // `count` is not checked against the table and may be at most its 27 entries.
    for (int i = 0; i < count; ++i) file += std::string(DOOM_KEYS[i].first) + "\t\t" + DOOM_KEYS[i].second + "\r\n";
    return file;
}

std::string doom_default_config() { return doom_config_lines(static_cast<int>(std::size(DOOM_KEYS))); }

std::string with_lines(const std::string& file, const std::vector<std::pair<int, std::string>>& lines) {
    std::vector<std::string> all = split_lines(file);
    // at() throws for a number past the last line, and for 0 too. The new text must bring its own
    // line end, or the next line runs on.
    for (const auto& [number, text] : lines) all.at(number - 1) = text;
    std::string joined;
    for (const std::string& line : all) joined += line;
    return joined;
}

void write_stand_in_game(const std::string& path, const std::string& record_directory, const std::string& ending) {
    // Opens a single quote that the script text closes after the file name, so the directory may
    // hold blanks but no single quote.
    std::string record = "'" + record_directory + "/";
    write_file(path, "#!/bin/sh\n"
                     "printf '%s\\n' \"$@\" > " + record + GAME_ARGUMENTS_RECORD + "'\n"
                     "pwd > " + record + GAME_DIRECTORY_RECORD + "'\n"
                     "printf '%s\\n' \"$" + GAME_MARK_VARIABLE + "\" > " + record + GAME_MARK_RECORD + "'\n"
                     "cat DEFAULT.CFG > " + record + GAME_CONFIG_RECORD + "' 2>/dev/null\n" +
                     ending + "\n");
    chmod(path.c_str(), 0755);
}
