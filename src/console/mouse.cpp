// SPDX-License-Identifier: GPL-2.0-or-later
// Mouse driver calls (interrupt 0x33 functions 0 to 4), guarded so that
// nothing calls into a driver that is not there.
#include "console/mouse.h"

#include "console/console.h"
#include "pc/pc.h"

#include <cstdlib>

int16_t mouse_reset() {
    if (!pc::mouse_driver().installed) return -1;
    pc::mouse_driver_reset();
    return 1;
}

void mouse_show() {
    if (pc::mouse_driver().installed) pc::mouse_driver_show();
}

void mouse_hide() {
    if (pc::mouse_driver().installed) pc::mouse_driver_hide();
}

void mouse_status(int16_t* x, int16_t* y, int16_t* buttons) {
    const pc::MouseDriver& driver = pc::mouse_driver();
    if (!driver.installed) return;
    if (x != nullptr) *x = driver.x;
    if (y != nullptr) *y = driver.y;
    if (buttons != nullptr) *buttons = static_cast<int16_t>(driver.buttons);
}

void mouse_set_position(int16_t x, int16_t y) {
    if (pc::mouse_driver().installed) pc::mouse_driver_move(x, y);
}

namespace {
void (*error_exit_hook)() = nullptr;
}  // namespace

void set_error_exit_hook(void (*hook)()) { error_exit_hook = hook; }

void require_mouse() {
    if (mouse_reset() != -1) return;
    stdout_printf("Mouse not detected");
    if (error_exit_hook != nullptr) error_exit_hook();
    std::exit(1);
}

int16_t cell_clicked(int16_t column, int16_t row) {
    int16_t x = 0, y = 0, buttons = 0;
    mouse_status(&x, &y, &buttons);
    if (buttons != 1) return 0;
    if (x / 8 + 1 != column || y / 8 + 1 != row) return 0;
    // The click is the release: wait for it, wherever the pointer goes meanwhile.
    do {
        pc::idle();
        buttons = 0;
        mouse_status(nullptr, nullptr, &buttons);
    } while (buttons == 1);
    return 1;
}
