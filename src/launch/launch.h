// The Run control: the DEFAULT.CFG update and the start of the game.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

void start_game();
void run_game();

// The game's command line as one text (the same length whatever options are
// set), and as the argument list the game is started with: "doom2.exe", then
// the text's words.
std::string game_command_line();
std::vector<std::string> game_arguments();

void write_game_config();
// Leaves the file at the start of line count + 1, or at its end when it has
// fewer lines; returns how many whole lines (ended by LF) it passed over.
int16_t skip_config_lines(int16_t count, std::FILE* file);
