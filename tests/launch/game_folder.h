// SPDX-License-Identifier: GPL-2.0-or-later
// What the game launch tests build: DOOM II's DEFAULT.CFG byte by byte and a
// stand-in doom2.exe. Header only, so that the end-to-end tests share it.
#pragma once

#include "support/fixtures.h"

#include <sys/stat.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

// The environment variable the stand-in game records.
constexpr const char* GAME_MARK_VARIABLE = "BRK2LNCH_GAME_MARK";

// Files the stand-in writes.
constexpr const char* GAME_ARGUMENTS_RECORD = "game-arguments.txt";
constexpr const char* GAME_DIRECTORY_RECORD = "game-directory.txt";
constexpr const char* GAME_MARK_RECORD = "game-mark.txt";
constexpr const char* GAME_CONFIG_RECORD = "game-config.txt";

// DOOM II's keys and default values, in the order of its file.
inline const std::pair<const char*, const char*> DOOM_KEYS[] = {
    {"mouse_sensitivity", "5"}, {"sfx_volume", "8"},       {"music_volume", "8"},    {"show_messages", "1"},
    {"key_right", "77"},        {"key_left", "75"},        {"key_up", "72"},         {"key_down", "80"},
    {"key_strafeleft", "51"},   {"key_straferight", "52"}, {"key_fire", "29"},       {"key_use", "57"},
    {"key_strafe", "56"},       {"key_speed", "54"},       {"use_mouse", "1"},       {"mouseb_fire", "0"},
    {"mouseb_strafe", "1"},     {"mouseb_forward", "2"},   {"use_joystick", "0"},    {"joyb_fire", "0"},
    {"joyb_strafe", "1"},       {"joyb_use", "3"},         {"joyb_speed", "2"},      {"screenblocks", "9"},
    {"detaillevel", "0"},       {"snd_channels", "3"},     {"chatmacro0", "\"No\""},
};

// The first `count` lines of DEFAULT.CFG as DOOM II writes it under DOS:
// name, two TABs, value, CR LF.
inline std::string doom_config_lines(int count) {
    std::string file;
    for (int i = 0; i < count; ++i) file += std::string(DOOM_KEYS[i].first) + "\t\t" + DOOM_KEYS[i].second + "\r\n";
    return file;
}

inline std::string doom_default_config() { return doom_config_lines(static_cast<int>(std::size(DOOM_KEYS))); }

// `file` with whole lines (from 1, line end included) replaced.
inline std::string with_lines(const std::string& file, const std::vector<std::pair<int, std::string>>& lines) {
    std::vector<std::string> all;
    for (size_t start = 0, end; start < file.size(); start = end) {
        end = file.find('\n', start);
        end = end == std::string::npos ? file.size() : end + 1;
        all.push_back(file.substr(start, end - start));
    }
    for (const auto& [number, text] : lines) all.at(number - 1) = text;
    std::string joined;
    for (const std::string& line : all) joined += line;
    return joined;
}

// DEFAULT.CFG as a Run with the built-in settings leaves it.
inline std::string launched_config() {
    return with_lines(
        doom_default_config(),
        {{2, "sfx_volume 15 \n"}, {3, "music_volume 15 \n"}, {15, "use_mouse 0 \r\n"}, {19, "use_joystick 0 \r\n"}});
}

// A screen row without its trailing blanks.
inline std::string trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

// A stand-in game: a shell script that writes its arguments, its working
// directory, GAME_MARK_VARIABLE and the DEFAULT.CFG it finds to files in
// `record_directory`, then runs `ending` ("exit 3", "kill -KILL $$", ...).
inline void write_stand_in_game(const std::string& path, const std::string& record_directory,
                                const std::string& ending = "exit 0") {
    std::string record = "'" + record_directory + "/";
    write_file(path,
               "#!/bin/sh\n"
               "printf '%s\\n' \"$@\" > " +
                   record + GAME_ARGUMENTS_RECORD +
                   "'\n"
                   "pwd > " +
                   record + GAME_DIRECTORY_RECORD +
                   "'\n"
                   "printf '%s\\n' \"$" +
                   GAME_MARK_VARIABLE + "\" > " + record + GAME_MARK_RECORD +
                   "'\n"
                   "cat DEFAULT.CFG > " +
                   record + GAME_CONFIG_RECORD + "' 2>/dev/null\n" + ending + "\n");
    chmod(path.c_str(), 0755);
}
