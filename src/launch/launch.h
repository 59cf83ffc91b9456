// The Run control: the DEFAULT.CFG update and the start of the game.
#pragma once

#include <cstdint>
#include <cstdio>

void start_game();
void run_game();
void write_game_config();
void skip_config_lines(int16_t count, std::FILE* file);
