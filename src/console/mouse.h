// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver operations, the launcher's mouse presence test and its
// cell click test.
#pragma once

#include <cstdint>

// Reset the driver: 1 when a driver is present (the pointer is then hidden),
// -1 when none is.
int16_t mouse_reset();
void mouse_show();
void mouse_hide();
// Position in virtual pixels (8 per cell) and button bits (bit 0 left,
// bit 1 right, bit 2 middle); each written only where a place is given.
void mouse_status(int16_t* x, int16_t* y, int16_t* buttons);
void mouse_set_position(int16_t x, int16_t y);

// Returns only when a mouse driver is present; otherwise says so and ends the
// program with exit code 1, after calling the error exit hook.
void require_mouse();
// What the program must do just before an error exit of require_mouse (the
// launcher keeps its exit handler from clearing the message). None by default.
void set_error_exit_hook(void (*hook)());
// 1 when the player has clicked the cell (column, row) with the left button
// alone; returns only after the button has been let go.
int16_t cell_clicked(int16_t column, int16_t row);
