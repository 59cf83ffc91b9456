// SPDX-License-Identifier: GPL-2.0-or-later
// The main loop, the launcher's only event loop, and the keyboard hook that
// feeds it the last raw keyboard byte.
#include "console/console.h"
#include "console/mouse.h"
#include "core/launcher.h"
#include "launch/launch.h"
#include "menu/menu.h"
#include "pc/pc.h"
#include "state/state.h"

// Key table: set-1 make codes, so positions whatever Shift, Ctrl, Alt or the
// lock keys say; break codes and prefixes match no row.
void set_key_actions(int16_t scan_code) {
    switch (scan_code) {
    case 0x01: key_actions.act_quit = 1; break;                              // Esc
    case 0x13: key_actions.act_run = 1; break;                               // R
    case 0x20: key_actions.act_difficulty = 1; break;                        // D
    case 0x48: key_actions.act_up = 1; break;                                // Up
    case 0x49: key_actions.act_up = key_actions.act_page_up = 1; break;      // PgUp
    case 0x50: key_actions.act_down = 1; break;                              // Down
    case 0x51: key_actions.act_down = key_actions.act_page_down = 1; break;  // PgDn
    default: break;
    }
}

namespace {

void redraw_whole_menu() {
    clear_screen();
    draw_menu_screen();
    quit_launcher = 0;
    require_mouse();
    mouse_show();
    mouse_set_position(0, 0);
    // Only the vector is set: the saved one is never read again, so the hook
    // never ends up chaining to itself.
    pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, keyboard_hook);
    set_cursor_shape(CURSOR_HIDDEN);
}

void run_handlers() {
    level_list_up();
    level_list_down();
    sfx_volume_down();
    sfx_volume_up();
    music_volume_down();
    music_volume_up();
    toggle_no_monsters();
    toggle_fast_monsters();
    toggle_respawn_monsters();
    enter_difficulty();
    choose_joystick();
    choose_mouse();
    choose_neither();
    draw_status_line();
}

}  // namespace

void keyboard_hook() {
    last_scan_code = pc::in_port(0x60);
    key_hit = 1;
    saved_keyboard_vector();
}

// One pass: redraw when asked, take the last scan code's actions, drain one
// character, run every control in its fixed order, then Run or quit.
void main_loop() {
    do {
        // redraw_menu stays set through the handlers: choose_neither reads it.
        if (redraw_menu) redraw_whole_menu();
        set_key_actions(last_scan_code);
        if (key_hit && key_waiting()) read_key();
        run_handlers();
        redraw_menu = 0;
        start_game();
        // A Run sets redraw_menu; the quit question is then not asked.
        if (!redraw_menu) quit_launcher = confirm_quit();
        key_actions = KeyActions{};
        pc::idle();  // the pass is done: release the time slice
    } while (quit_launcher == 0);
}
