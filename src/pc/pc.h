// SPDX-License-Identifier: GPL-2.0-or-later
// The small emulated PC the launcher runs on: display memory and VGA, the
// keyboard controller with its interrupt 9 vector and the BIOS keyboard
// buffer, the mouse driver and the clock. It is memory and plumbing only,
// besides the teletype that writes bytes onto the text screen (teletype.h);
// how the real machine is reached lives in the host (host.h), DOS file names
// in dos_files.h, and program start in the EXEC beside it (exec/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// --- Display ---------------------------------------------------------------

constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int GRAPHICS_WIDTH = 320;
constexpr int GRAPHICS_HEIGHT = 200;

constexpr uint8_t VIDEO_MODE_TEXT = 0x03;      // 80 by 25 colour text
constexpr uint8_t VIDEO_MODE_GRAPHICS = 0x13;  // 320 by 200, 256 colours

// Cursor shapes as the video BIOS knows them.
constexpr uint8_t CURSOR_SHAPE_HIDDEN = 0;
constexpr uint8_t CURSOR_SHAPE_UNDERLINE = 2;

// The attribute the text screen starts with: light grey on black.
constexpr uint8_t DEFAULT_ATTRIBUTE = 0x07;

struct Cell {
    uint8_t character;  // code page 437
    uint8_t attribute;  // foreground bits 0-3, background 4-6, blink 7
    bool operator==(const Cell&) const = default;
};

struct Display {
    uint8_t video_mode = VIDEO_MODE_TEXT;
    Cell text[TEXT_ROWS][TEXT_COLUMNS];
    // Cursor, 0-based. In graphics mode it addresses the 40 by 25 grid of
    // 8 by 8 character cells.
    int cursor_column = 0;
    int cursor_row = 0;
    uint8_t cursor_shape = CURSOR_SHAPE_UNDERLINE;
    uint8_t frame[GRAPHICS_WIDTH * GRAPHICS_HEIGHT];  // palette indexes
    uint8_t dac[256][3];                              // 6-bit levels, 0 to 63
    // Bumped by every change of display memory, so that a host can skip
    // presenting when nothing changed.
    uint64_t generation = 0;
};

Display& display();
void display_changed();  // bump the generation after writing display memory

// Video BIOS, interrupt 0x10 function 0: set the mode; both modes clear.
void set_video_mode(uint8_t mode);

// Character output in graphics mode, as the video BIOS draws it: the glyph of
// `character` into the 8 by 8 cell at the cursor, in `colour`.
void draw_graphics_character(uint8_t character, uint8_t colour);

// --- I/O ports -------------------------------------------------------------
// 0x60: keyboard data. 0x3C7, 0x3C8, 0x3C9: the VGA colour table (DAC).

void out_port(uint16_t port, uint8_t value);
uint8_t in_port(uint16_t port);

// --- Interrupt vectors -----------------------------------------------------

using InterruptHandler = void (*)();

constexpr uint8_t KEYBOARD_INTERRUPT = 9;

InterruptHandler get_interrupt_vector(uint8_t number);
void set_interrupt_vector(uint8_t number, InterruptHandler handler);

// The BIOS keyboard handler, the default vector of interrupt 9: reads the
// byte at port 0x60 and stores its buffer entry, if it has one.
void bios_keyboard_handler();

// --- Keyboard --------------------------------------------------------------

// One byte from the keyboard (set 1: make, break, 0xE0 prefix) together with
// the BIOS buffer entry it produces (scan code << 8 | character), or
// NO_BUFFER_ENTRY. The byte goes to port 0x60 and the current interrupt 9
// vector is called, exactly as the hardware would.
constexpr int32_t NO_BUFFER_ENTRY = -1;
void keyboard_byte(uint8_t byte, int32_t buffer_entry);

// The BIOS keyboard buffer (holds 15 entries, as on the PC; a key that finds
// it full is lost).
constexpr int KEYBOARD_BUFFER_SIZE = 15;
bool keyboard_buffer_empty();
uint16_t keyboard_buffer_take();  // only when not empty
void keyboard_buffer_clear();

// --- Mouse driver (interrupt 0x33) -----------------------------------------

struct MouseDriver {
    bool installed = false;
    int16_t x = 0;  // virtual pixels, 8 per text cell
    int16_t y = 0;
    uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int hide_level = 1;    // pointer visible only at 0
};

MouseDriver& mouse_driver();
bool mouse_pointer_visible();

// The driver's functions, for the console's mouse layer; they assume an
// installed driver.
void mouse_driver_reset();                     // function 0
void mouse_driver_show();                      // function 1
void mouse_driver_hide();                      // function 2
void mouse_driver_move(int16_t x, int16_t y);  // function 4

// For hosts: what the real pointer does. Positions are clamped to the screen.
void mouse_input(int16_t x, int16_t y, uint16_t buttons);

// --- Clock and idle --------------------------------------------------------

uint64_t now_ms();
// Release the time slice: one pass of a polling loop is done.
void idle();
// Wait, taking input and presenting, until the clock reaches the moment; a
// moment already past still presents once.
void wait_until(uint64_t moment_ms);

// How long a host may sleep in one idle call with nothing to wake it, while
// passes still change something (see Host::idle).
constexpr uint64_t FRAME_MS = 16;

}  // namespace pc
