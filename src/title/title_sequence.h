// SPDX-License-Identifier: GPL-2.0-or-later
// The title picture sequence: the picture in 320 by 200 graphics mode, its
// palette faded in from black, "Press A Key...", then back to text mode.
#pragma once

#include <cstdint>

// How long the whole fade lasts, on every machine, and in how many steps.
constexpr uint64_t FADE_MS = 2000;
constexpr int FADE_STEPS = 64;

// Where the picture lies on the 320 by 200 screen: centred across the top.
constexpr int16_t TITLE_LEFT = 40;
constexpr int16_t TITLE_TOP = 0;

// The whole sequence; consumes title_palette and releases title_picture.
void show_title_picture();

// Its operations, in the order the sequence uses them.
void video_bios_set_mode(uint16_t mode);  // INT 10h function 0, through the PC's video BIOS
void enter_graphics_mode();               // mode 0x13
void leave_graphics_mode();               // mode 0x03, then title_picture released
void set_palette_black();
// One pixel of the frame buffer; a pixel off the screen is not drawn.
void put_pixel(int16_t x, int16_t y, uint8_t colour);
// 64 steps, each raising every colour-table component one level towards its
// title_palette target (component / 4), paced by the clock over FADE_MS.
void fade_in_palette();
