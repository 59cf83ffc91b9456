// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver of interrupt 0x33: position in virtual pixels, buttons and
// the pointer's hide level. The host draws the pointer; display memory never
// holds it.
#include "pc/pc.h"

#include <algorithm>

namespace pc {

namespace {
MouseDriver driver;
}

MouseDriver& mouse_driver() { return driver; }

bool mouse_pointer_visible() { return driver.installed && driver.hide_level == 0; }

// Function 0: reset. The pointer goes to the centre of the screen, hidden.
void mouse_driver_reset() {
    driver.hide_level = 1;
    driver.x = 320;
    driver.y = 96;
    display_changed();
}

// Function 1: show; the level never goes below visible.
void mouse_driver_show() {
    if (driver.hide_level > 0) --driver.hide_level;
    display_changed();
}

// Function 2: hide.
void mouse_driver_hide() {
    ++driver.hide_level;
    display_changed();
}

// Function 4: set the pointer position.
void mouse_driver_move(int16_t x, int16_t y) {
    driver.x = std::clamp<int16_t>(x, 0, 639);
    driver.y = std::clamp<int16_t>(y, 0, 199);
    display_changed();
}

void mouse_input(int16_t x, int16_t y, uint16_t buttons) {
    driver.x = std::clamp<int16_t>(x, 0, 639);
    driver.y = std::clamp<int16_t>(y, 0, 199);
    driver.buttons = buttons;
    display_changed();
}

}  // namespace pc
