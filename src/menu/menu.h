// SPDX-License-Identifier: GPL-2.0-or-later
// The menu screen: its drawing, the banner message and quit question, the
// level list, the settings controls and the status line. Each control tests
// its own trigger and rewrites only its own cells.
#pragma once

#include <cstdint>

void draw_menu_screen();

void banner_message(const char* message);
int16_t confirm_quit();

void level_list_up();
void level_list_down();

void sfx_volume_down();
void sfx_volume_up();
void music_volume_down();
void music_volume_up();
void toggle_no_monsters();
void toggle_fast_monsters();
void toggle_respawn_monsters();
void enter_difficulty();
void choose_joystick();
void choose_mouse();
void choose_neither();

void draw_status_line();
