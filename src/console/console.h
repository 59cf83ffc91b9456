// SPDX-License-Identifier: GPL-2.0-or-later
// The text console and timing services the launcher uses, over the emulated
// PC's display memory, keyboard buffer and clock.
#pragma once

#include <cstdint>

constexpr int16_t CURSOR_HIDDEN = 0;
constexpr int16_t CURSOR_NORMAL = 2;

// All cells blank in the current colours; cursor to (1, 1).
void clear_screen();
// Cursor to column, row (from 1); a cell off the screen leaves it where it is.
void goto_cell(int16_t column, int16_t row);
// Foreground 0 to 15 (blinking off); background 0 to 7.
void set_text_colour(int16_t colour);
void set_text_background(int16_t colour);
// Console output in the current colours: wrap after column 80, scroll below
// row 25, "\r", "\n", bell and backspace as controls, every other byte its
// code page 437 glyph.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Standard output. On the screen it shows at the cursor with the cells'
// colours unchanged, "\n" starting the next line at column 1; redirected, the
// bytes go to the pipe or file.
void stdout_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copy cells out of and back into the screen, corners included, row by row,
// two bytes a cell (character, attribute).
void get_cells(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer);
void put_cells(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint8_t* buffer);
void set_cursor_shape(int16_t shape);
// Wait for a key and return its character, 0 to 255; an extended key gives 0
// and then its scan code at the next call.
int16_t read_key();
// As read_key, then the character written as console_printf would.
int16_t read_key_echo();
// Not 0 when a character waits; never waits, takes nothing.
int16_t key_waiting();
// Pause; input is still taken and the screen still shown meanwhile.
void delay_ms(int16_t milliseconds);

// Where the cursor stands (from 1), and the colours in force.
int16_t cursor_column();
int16_t cursor_row();
uint8_t text_attribute();
