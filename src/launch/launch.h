// SPDX-License-Identifier: GPL-2.0-or-later
// The Run control: the DEFAULT.CFG update and the start of the game.
#pragma once

#include "exec/exec.h"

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

// The game started with these words, waited for: the folder's doom2.exe, or
// an installed engine where there is none or where BRK2LNCH_ENGINE names
// one (launch/engines.h). When it did not start, the line that tells the
// player why (empty when there is no more to say).
struct GameStart {
    bool started = false;
    std::string why;
};
GameStart start_game_program(const std::vector<std::string>& arguments);

// DOSBox for a DOS doom2.exe: the one to use and what DOOM wants of it, or,
// when there is none to use, why not (the end of the player's line).
struct DosboxChoice {
    exec::DosEmulator emulator;
    std::string missing;
};
DosboxChoice dosbox_for_doom();
std::vector<exec::EmulatorSetting> doom_dosbox_settings();

void write_game_config();
// Leaves the file at the start of line count + 1, or at its end when it has
// fewer lines; returns how many whole lines (ended by LF) it passed over.
int16_t skip_config_lines(int16_t count, std::FILE* file);
