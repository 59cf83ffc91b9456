// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's shared state: the player's choices, the key actions and the
// control flags of the main loop, for the whole run.
#pragma once

#include <cstdint>

constexpr int16_t CONTROL_NEITHER = 0;
constexpr int16_t CONTROL_JOYSTICK = 1;
constexpr int16_t CONTROL_MOUSE = 2;

struct LaunchSettings {
    int16_t warp_level = 1;     // 1 to 30
    int16_t skill = 1;          // 1 to 5
    int16_t sfx_volume = 15;    // 1 to 15
    int16_t music_volume = 15;  // 1 to 15
    int16_t control_device = CONTROL_NEITHER;
    int16_t no_monsters = 0;
    int16_t fast_monsters = 0;
    int16_t respawn_monsters = 0;
};
extern LaunchSettings launch_settings;

// Set from last_scan_code at the start of each pass, cleared at its end.
struct KeyActions {
    int16_t act_quit = 0;        // Esc
    int16_t act_run = 0;         // R
    int16_t act_difficulty = 0;  // D
    int16_t act_up = 0;          // Up arrow, PgUp
    int16_t act_down = 0;        // Down arrow, PgDn
    int16_t act_page_up = 0;     // PgUp
    int16_t act_page_down = 0;   // PgDn
};
extern KeyActions key_actions;

extern int16_t redraw_menu;    // 1 at start: the first pass draws the menu
extern int16_t quit_launcher;  // not 0 ends the main loop
extern int16_t silent_exit;    // an error exit: leave its message on the screen
// Written only by the keyboard hook, which runs in the middle of anything.
extern volatile int16_t key_hit;
extern volatile int16_t last_scan_code;
extern int8_t run_once;  // 0, or OPT_RUN_ONCE under "-1"

// Level names: 31 slots of 31 bytes, slot k the line of level k + 1 as the
// data file has it, zero-terminated. One byte more than the slots, always
// zero, so that a full last slot still ends inside the table.
constexpr int LEVEL_SLOTS = 31;
constexpr int LEVEL_SLOT_SIZE = 31;
extern char level_names[LEVEL_SLOTS * LEVEL_SLOT_SIZE + 1];
inline const char* level_name(int slot) { return &level_names[slot * LEVEL_SLOT_SIZE]; }

// The title picture's colours (file bytes, 0 to 255) and pixels.
extern int16_t title_palette[256][3];
extern uint8_t* title_picture;
extern uint16_t title_picture_size;
