// Placeholder controls until the menu is built: the loop runs, draws nothing
// and asks nothing.
#include "menu/menu.h"

void draw_menu_screen() {}
void banner_message(const char*) {}
int16_t confirm_quit() { return 0; }
void level_list_up() {}
void level_list_down() {}
void sfx_volume_down() {}
void sfx_volume_up() {}
void music_volume_down() {}
void music_volume_up() {}
void toggle_no_monsters() {}
void toggle_fast_monsters() {}
void toggle_respawn_monsters() {}
void enter_difficulty() {}
void choose_joystick() {}
void choose_mouse() {}
void choose_neither() {}
void draw_status_line() {}
