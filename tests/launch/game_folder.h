// What the game launch tests build: DOOM II's DEFAULT.CFG byte by byte and a
// stand-in doom2.exe.
#pragma once

#include <string>
#include <utility>
#include <vector>

// DOOM II's DEFAULT.CFG as the game writes it under DOS (name, two TABs,
// value, CR LF), its first 19 lines the usual keys and a few after.
std::string doom_default_config();
// The first `count` lines of that file.
std::string doom_config_lines(int count);
// `file` with whole lines (from 1, line end included) replaced.
std::string with_lines(const std::string& file, const std::vector<std::pair<int, std::string>>& lines);

// The environment variable the stand-in game records.
constexpr const char* GAME_MARK_VARIABLE = "BRK2LNCH_GAME_MARK";

// A stand-in game: a shell script that writes its arguments, its working
// directory, GAME_MARK_VARIABLE and the DEFAULT.CFG it finds to files in
// `record_directory`, then runs `ending` ("exit 3", "kill -KILL $$", ...).
void write_stand_in_game(const std::string& path, const std::string& record_directory,
                         const std::string& ending = "exit 0");

// Files the stand-in writes.
constexpr const char* GAME_ARGUMENTS_RECORD = "game-arguments.txt";
constexpr const char* GAME_DIRECTORY_RECORD = "game-directory.txt";
constexpr const char* GAME_MARK_RECORD = "game-mark.txt";
constexpr const char* GAME_CONFIG_RECORD = "game-config.txt";
