// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's entry and its start-up and exit steps.
#pragma once

#include <cstdint>

constexpr uint8_t OPT_SKIP_PICTURE = 1;  // "-skip"
constexpr uint8_t OPT_RUN_ONCE = 2;      // "-1"
constexpr uint8_t OPT_HELP = 4;          // "-?"

// The program: start-up, then the main loop. Returns the exit code; the other
// ends of the program are exits from inside.
int launcher_main(int argc, char** argv);

void parse_options(int argc, char** argv, uint8_t& option_bits);
[[noreturn]] void show_help();
// The exit handler: puts back what the launcher changed in the machine and,
// after a normal end, leaves the farewell banner.
void restore_on_exit();

// The main loop and the keyboard interrupt hook.
void main_loop();
void keyboard_hook();
// The key table: the key actions of one scan code, added to key_actions.
void set_key_actions(int16_t scan_code);
extern void (*saved_keyboard_vector)();
