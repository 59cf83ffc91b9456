// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard controller's side of the PC: bytes arrive at port 0x60 and
// raise interrupt 9; the BIOS handler files each key's entry in the buffer.
#include "pc/pc.h"

namespace pc {

namespace detail {
void set_keyboard_data_port(uint8_t byte);
}

namespace {

// The entry that goes with the byte now on port 0x60. A real BIOS derives it
// from the scan code and its shift flags; our hosts derive it once at the edge
// (keyboard_table.cpp), so the handler only has to file it.
int32_t pending_entry = NO_BUFFER_ENTRY;

uint16_t buffer[KEYBOARD_BUFFER_SIZE];
int buffer_head = 0;
int buffer_count = 0;

}  // namespace

void keyboard_byte(uint8_t byte, int32_t buffer_entry) {
    detail::set_keyboard_data_port(byte);
    pending_entry = buffer_entry;
    if (InterruptHandler handler = get_interrupt_vector(KEYBOARD_INTERRUPT)) handler();
    pending_entry = NO_BUFFER_ENTRY;
}

void bios_keyboard_handler() {
    (void)in_port(0x60);
    if (pending_entry == NO_BUFFER_ENTRY) return;
    if (buffer_count == KEYBOARD_BUFFER_SIZE) return;  // full: the PC beeps and drops the key
    buffer[(buffer_head + buffer_count) % KEYBOARD_BUFFER_SIZE] = static_cast<uint16_t>(pending_entry);
    ++buffer_count;
    pending_entry = NO_BUFFER_ENTRY;
}

bool keyboard_buffer_empty() { return buffer_count == 0; }

uint16_t keyboard_buffer_take() {
    uint16_t entry = buffer[buffer_head];
    buffer_head = (buffer_head + 1) % KEYBOARD_BUFFER_SIZE;
    --buffer_count;
    return entry;
}

void keyboard_buffer_clear() {
    buffer_head = 0;
    buffer_count = 0;
}

}  // namespace pc
