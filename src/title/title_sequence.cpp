// SPDX-License-Identifier: GPL-2.0-or-later
// The title picture sequence over the emulated VGA: mode set, colour table
// through its ports, frame buffer, and the console for the prompt and key.
#include "title/title_sequence.h"

#include "console/console.h"
#include "data/launcher_data.h"
#include "pc/pc.h"
#include "state/state.h"

namespace {

constexpr uint16_t DAC_READ_INDEX = 0x3C7;
constexpr uint16_t DAC_WRITE_INDEX = 0x3C8;
constexpr uint16_t DAC_DATA = 0x3C9;

void draw_title_picture() {
    int next_pixel = 0;
    for (int16_t i = 0; i < TITLE_HEIGHT; ++i)
        for (int16_t j = 0; j < TITLE_WIDTH; ++j)
            put_pixel(static_cast<int16_t>(TITLE_LEFT + j), static_cast<int16_t>(TITLE_TOP + i),
                      title_picture[next_pixel++]);
}

// One step of the fade: every component one level nearer its target. The
// present levels are read back from the colour table, not kept here.
void raise_palette_one_level() {
    for (int entry = 0; entry < 256; ++entry) {
        uint8_t level[3];
        pc::out_port(DAC_READ_INDEX, static_cast<uint8_t>(entry));
        for (uint8_t& component : level) component = pc::in_port(DAC_DATA);
        for (int c = 0; c < 3; ++c)
            if ((title_palette[entry][c] >> 2) > level[c]) ++level[c];
        pc::out_port(DAC_WRITE_INDEX, static_cast<uint8_t>(entry));
        for (uint8_t component : level) pc::out_port(DAC_DATA, component);
    }
}

}  // namespace

void video_bios_set_mode(uint16_t mode) { pc::set_video_mode(static_cast<uint8_t>(mode)); }

void enter_graphics_mode() { video_bios_set_mode(pc::VIDEO_MODE_GRAPHICS); }

void leave_graphics_mode() {
    video_bios_set_mode(pc::VIDEO_MODE_TEXT);
    delete[] title_picture;
    title_picture = nullptr;
}

void set_palette_black() {
    for (int entry = 0; entry < 256; ++entry) {
        pc::out_port(DAC_WRITE_INDEX, static_cast<uint8_t>(entry));
        for (int c = 0; c < 3; ++c) pc::out_port(DAC_DATA, 0);
    }
}

// Negative coordinates are refused too: they would land outside the frame.
void put_pixel(int16_t x, int16_t y, uint8_t colour) {
    if (x < 0 || y < 0 || x > pc::GRAPHICS_WIDTH - 1 || y > pc::GRAPHICS_HEIGHT - 1) return;
    pc::display().frame[pc::GRAPHICS_WIDTH * y + x] = colour;
    pc::display_changed();
}

// Each step ends at its own moment of the fade, counted from its start, so
// that the fade lasts FADE_MS however long the steps and the presenting
// take; the host sleeps (and takes keys into the buffer) until then.
void fade_in_palette() {
    uint64_t start = pc::now_ms();
    for (int step = 1; step <= FADE_STEPS; ++step) {
        raise_palette_one_level();
        pc::wait_until(start + FADE_MS * static_cast<uint64_t>(step) / FADE_STEPS);
    }
}

void show_title_picture() {
    enter_graphics_mode();
    set_palette_black();
    draw_title_picture();
    fade_in_palette();
    goto_cell(12, 24);
    stdout_printf("Press A Key...");
    read_key();
    if (key_waiting()) read_key();
    leave_graphics_mode();
}
