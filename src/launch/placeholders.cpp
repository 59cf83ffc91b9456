// Placeholder Run control until the game launch is built: it never fires.
#include "launch/launch.h"

void start_game() {}
void run_game() {}
void write_game_config() {}
void skip_config_lines(int16_t, std::FILE*) {}
