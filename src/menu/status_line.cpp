// SPDX-License-Identifier: GPL-2.0-or-later
// Row 17: what a Run would start, rewritten on every pass.
#include "menu/menu.h"

#include "console/console.h"
#include "menu/menu_cells.h"
#include "state/state.h"

namespace {

const char* device_text(int16_t device) {
    switch (device) {
    case CONTROL_JOYSTICK: return "Joystick";
    case CONTROL_MOUSE: return "Mouse";
    default: return "Neither";
    }
}

}  // namespace

// No Enemies hides the other two options on the line; their flags stay.
void draw_status_line() {
    const LaunchSettings& s = launch_settings;
    set_text_colour(YELLOW);
    set_text_background(BLACK);
    const char* no_enemies = s.no_monsters ? "None" : "    ";
    const char* respawn = s.respawn_monsters && !s.no_monsters ? "Respawning" : "          ";
    const char* fast = s.fast_monsters && !s.no_monsters ? "Fast" : "    ";
    goto_cell(4, STATUS_ROW);
    console_printf("Warp to level: %i   Control: %8s   Enemies: %s %s %s", s.warp_level, device_text(s.control_device),
                   no_enemies, respawn, fast);
    // A one-digit level makes the line one shorter than a two-digit one:
    // blank the cell the longer line ended in.
    if (s.warp_level < 10) console_printf(" ");
    set_text_colour(WHITE);
}
