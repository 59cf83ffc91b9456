// SPDX-License-Identifier: GPL-2.0-or-later
// The console host alone, without the launcher: every byte the keyboard
// controller receives is shown in hex, with the mouse driver's state and a
// row of the 16 colours. G shows a picture in mode 0x13 and fades it; Esc
// ends. For trying the host by hand and under wineconsole.
#include "hosts/console/win32_console_host.h"
#include "pc/pc.h"

#include <cstdio>
#include <string>

namespace {

std::string received;
bool escape = false, picture = false;

void recording_hook() {
    uint8_t byte = pc::in_port(0x60);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", byte);
    received = (received + hex).substr(received.size() + 3 > 240 ? 3 : 0);
    escape = escape || byte == 0x01;
    picture = picture || byte == 0x22;
    pc::bios_keyboard_handler();
}

void write_text(int row, const std::string& text, uint8_t attribute = 0x07) {
    for (int column = 0; column < pc::TEXT_COLUMNS; ++column)
        pc::display().text[row][column] = {static_cast<uint8_t>(column < int(text.size()) ? text[column] : ' '),
                                           attribute};
}

void draw_text_screen() {
    write_text(0, "Console host probe: keys as set-1 bytes, the mouse, the colours. G: picture. Esc: end.", 0x1F);
    for (size_t line = 0; line < 3; ++line)
        write_text(2 + static_cast<int>(line), line * 80 < received.size() ? received.substr(line * 80, 80) : "");
    const pc::MouseDriver& mouse = pc::mouse_driver();
    write_text(6, "mouse x " + std::to_string(mouse.x) + " y " + std::to_string(mouse.y) + " buttons " +
                      std::to_string(mouse.buttons));
    for (int colour = 0; colour < 16; ++colour)
        for (int i = 0; i < 5; ++i) pc::display().text[8][colour * 5 + i] = {0xDB, static_cast<uint8_t>(colour)};
    pc::display_changed();
}

// Bands of the 256 palette entries, then the DAC faded to black in steps.
void show_picture() {
    pc::set_video_mode(pc::VIDEO_MODE_GRAPHICS);
    pc::Display& display = pc::display();
    for (int y = 0; y < pc::GRAPHICS_HEIGHT; ++y)
        for (int x = 0; x < pc::GRAPHICS_WIDTH; ++x) display.frame[y * pc::GRAPHICS_WIDTH + x] = uint8_t(x * 256 / 320);
    for (int step = 16; step >= 0; --step) {
        for (int i = 0; i < 256; ++i) {
            display.dac[i][0] = uint8_t((i & 0xE0) * 63 / 224 * step / 16);
            display.dac[i][1] = uint8_t(((i & 0x1C) << 3) * 63 / 224 * step / 16);
            display.dac[i][2] = uint8_t(((i & 0x03) << 6) * 63 / 192 * step / 16);
        }
        pc::display_changed();
        pc::wait_until(pc::now_ms() + (step == 16 ? 1500 : 100));
    }
    pc::set_video_mode(pc::VIDEO_MODE_TEXT);
}

}  // namespace

int main() {
    std::string error;
    if (console::install_console_host(error) == nullptr) {
        std::fprintf(stderr, "console_host_probe: %s\n", error.c_str());
        return 1;
    }
    pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, recording_hook);
    pc::mouse_driver().installed = true;
    pc::mouse_driver_reset();
    pc::mouse_driver_show();
    while (!escape) {
        if (picture) show_picture();
        picture = false;
        while (!pc::keyboard_buffer_empty()) pc::keyboard_buffer_take();
        draw_text_screen();
        pc::idle();
    }
    return 0;
}
