// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/state.h"

// Defines the launcher's shared globals; those without an initialiser here, such as level_names,
// start zeroed or with their members' defaults.
LaunchSettings launch_settings;
KeyActions key_actions;
int16_t redraw_menu = 1;
int16_t quit_launcher = 0;
int16_t silent_exit = 0;
volatile int16_t key_hit = 0;
volatile int16_t last_scan_code = 0;
int8_t run_once = 0;
char level_names[LEVEL_SLOTS * LEVEL_SLOT_SIZE + 1];
int16_t title_palette[256][3];
uint8_t* title_picture = nullptr;
uint16_t title_picture_size = 0;
