// SPDX-License-Identifier: GPL-2.0-or-later
// Display memory, video modes, ports and interrupt vectors of the emulated PC.
#include "pc/host.h"
#include "pc/pc.h"

#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

Host* current_host = nullptr;
Display the_display;

InterruptHandler interrupt_vectors[256];

// The DAC's port state: an entry number and which of red, green, blue the
// next transfer through 0x3C9 concerns.
struct DacPorts {
    uint8_t read_index = 0;
    uint8_t write_index = 0;
    int read_component = 0;
    int write_component = 0;
} dac_ports;

uint8_t keyboard_data_port = 0;

void clear_text_screen() {
    for (auto& row : the_display.text)
        for (auto& cell : row) cell = Cell{' ', DEFAULT_ATTRIBUTE};
    the_display.cursor_column = 0;
    the_display.cursor_row = 0;
}

struct Reset {
    Reset() {
        clear_text_screen();
        interrupt_vectors[KEYBOARD_INTERRUPT] = bios_keyboard_handler;
    }
} reset_at_start;

// Once, at exit: the host is finished after the program's exit handlers.
void finish_host() {
    if (current_host != nullptr) current_host->finish();
}

}  // namespace

Host::~Host() {
    if (current_host == this) current_host = nullptr;
}

void install_host(Host* host) {
    static bool finish_registered = false;
    current_host = host;
    if (finish_registered) return;
    finish_registered = true;
    std::atexit(finish_host);
}

Host& host() {
    if (current_host == nullptr) std::abort();  // a host is installed before anything runs
    return *current_host;
}

Display& display() { return the_display; }

void display_changed() { ++the_display.generation; }

// INT 10h, AH=00h: set video mode. Both modes the launcher uses clear the
// screen.
void set_video_mode(uint8_t mode) {
    the_display.video_mode = mode;
    clear_text_screen();
    std::memset(the_display.frame, 0, sizeof the_display.frame);
    display_changed();
    host().video_mode_changed();
}

void out_port(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C7:  // DAC read index
        dac_ports.read_index = value;
        dac_ports.read_component = 0;
        break;
    case 0x3C8:  // DAC write index
        dac_ports.write_index = value;
        dac_ports.write_component = 0;
        break;
    case 0x3C9:  // DAC data, written red, green, blue; the index moves on after each three
        the_display.dac[dac_ports.write_index][dac_ports.write_component] = value & 0x3F;
        if (++dac_ports.write_component == 3) {
            dac_ports.write_component = 0;
            ++dac_ports.write_index;
        }
        display_changed();
        break;
    default: break;
    }
}

uint8_t in_port(uint16_t port) {
    switch (port) {
    case 0x60: return keyboard_data_port;
    case 0x3C9: {
        uint8_t level = the_display.dac[dac_ports.read_index][dac_ports.read_component];
        if (++dac_ports.read_component == 3) {
            dac_ports.read_component = 0;
            ++dac_ports.read_index;
        }
        return level;
    }
    default: return 0xFF;
    }
}

InterruptHandler get_interrupt_vector(uint8_t number) { return interrupt_vectors[number]; }

void set_interrupt_vector(uint8_t number, InterruptHandler handler) { interrupt_vectors[number] = handler; }

namespace detail {
void set_keyboard_data_port(uint8_t byte) { keyboard_data_port = byte; }
}  // namespace detail

uint64_t now_ms() { return host().now_ms(); }

void idle() { host().idle(host().now_ms() + FRAME_MS, true); }

// At least one idle even for a moment already past: what changed before the
// wait is presented however late the program is.
void wait_until(uint64_t moment_ms) {
    do host().idle(moment_ms, false);
    while (host().now_ms() < moment_ms);
}

}  // namespace pc
