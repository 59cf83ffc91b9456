// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's scancodes at the keyboard's edge: set-1 make and break bytes with
// their 0xE0 prefixes, the BIOS buffer entries under Shift and the locks,
// and the typematic repeat of the key pressed last.
#include "hosts/window/window_keyboard.h"
#include "pc/pc.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<uint8_t> bytes_seen;

// Stands in interrupt 9's chain as the launcher's hook does.
void record_byte() {
    bytes_seen.push_back(pc::in_port(0x60));
    pc::bios_keyboard_handler();
}

std::vector<uint16_t> take_buffer() {
    std::vector<uint16_t> entries;
    while (!pc::keyboard_buffer_empty()) entries.push_back(pc::keyboard_buffer_take());
    return entries;
}

class WindowKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, record_byte);
        pc::keyboard_buffer_clear();
        bytes_seen.clear();
    }
    // The window tests fork their launchers from this process: what a test
    // leaves in the buffer would be typed in them.
    void TearDown() override {
        pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, pc::bios_keyboard_handler);
        pc::keyboard_buffer_clear();
    }
    window::WindowKeyboard keyboard;
};

}  // namespace

TEST_F(WindowKeyboardTest, MakeAndBreakBytesAndBufferEntries) {
    struct Case {
        SDL_Scancode held;  // pressed before, SDL_SCANCODE_UNKNOWN for none
        bool caps_lock, num_lock;
        SDL_Scancode key;
        std::vector<uint8_t> make, release;
        std::vector<uint16_t> entries;
    };
    const Case cases[] = {
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_A, {0x1E}, {0x9E}, {0x1E61}},
        {SDL_SCANCODE_LSHIFT, false, false, SDL_SCANCODE_A, {0x1E}, {0x9E}, {0x1E41}},
        {SDL_SCANCODE_UNKNOWN, true, false, SDL_SCANCODE_R, {0x13}, {0x93}, {0x1352}},
        {SDL_SCANCODE_RSHIFT, true, false, SDL_SCANCODE_R, {0x13}, {0x93}, {0x1372}},
        {SDL_SCANCODE_UNKNOWN, true, false, SDL_SCANCODE_1, {0x02}, {0x82}, {0x0231}},
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}, {}},
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}, {0x4800}},
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}, {0x5000}},
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}, {0x4900}},
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}, {0x5100}},
        // The keypad's 8, 9, 2 and 3 carry the same codes without the prefix.
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_KP_8, {0x48}, {0xC8}, {0x4800}},
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_KP_9, {0x49}, {0xC9}, {0x4900}},
        {SDL_SCANCODE_UNKNOWN, false, true, SDL_SCANCODE_KP_2, {0x50}, {0xD0}, {0x5032}},
        {SDL_SCANCODE_LSHIFT, false, true, SDL_SCANCODE_KP_3, {0x51}, {0xD1}, {0x5100}},
        {SDL_SCANCODE_UNKNOWN, false, false, SDL_SCANCODE_ESCAPE, {0x01}, {0x81}, {0x011B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        window::WindowKeyboard keys;
        keys.set_locks(c.caps_lock, c.num_lock);
        if (c.held != SDL_SCANCODE_UNKNOWN) keys.key_down(c.held, 0);
        bytes_seen.clear();
        EXPECT_TRUE(keys.key_down(c.key, 0));
        EXPECT_EQ(bytes_seen, c.make);
        bytes_seen.clear();
        keys.key_up(c.key);
        EXPECT_EQ(bytes_seen, c.release);
        EXPECT_EQ(take_buffer(), c.entries);
    }
}

TEST_F(WindowKeyboardTest, OnlyTheKeyPressedLastRepeats) {
    const std::vector<uint8_t> up = {0xE0, 0x48};
    keyboard.key_down(SDL_SCANCODE_UP, 1000);
    bytes_seen.clear();
    keyboard.key_down(SDL_SCANCODE_UP, 1100);  // the desktop's own repeat: dropped
    EXPECT_FALSE(keyboard.repeat_due(1499));
    EXPECT_TRUE(keyboard.repeat_due(1500));
    EXPECT_EQ(bytes_seen, up);
    EXPECT_EQ(keyboard.next_repeat_ms(), 1500 + window::TYPEMATIC_INTERVAL_MS);

    // Shift pressed while Up is held: Shift repeats now, Up never again.
    bytes_seen.clear();
    keyboard.key_down(SDL_SCANCODE_LSHIFT, 1550);
    for (uint64_t t = 1550; t < 3000; t += 10) keyboard.repeat_due(t);
    EXPECT_EQ(std::count(bytes_seen.begin(), bytes_seen.end(), 0x48), 0);
    EXPECT_GT(std::count(bytes_seen.begin(), bytes_seen.end(), 0x2A), 5);
    keyboard.key_up(SDL_SCANCODE_LSHIFT);
    EXPECT_EQ(keyboard.next_repeat_ms(), window::NO_REPEAT);
    bytes_seen.clear();
    EXPECT_FALSE(keyboard.repeat_due(5000));
    keyboard.release_all();
    EXPECT_EQ(bytes_seen, std::vector<uint8_t>({0xE0, 0xC8}));
}

TEST_F(WindowKeyboardTest, KeysThePcDoesNotHaveGiveNothing) {
    EXPECT_FALSE(keyboard.key_down(SDL_SCANCODE_LGUI, 0));
    EXPECT_FALSE(keyboard.key_up(SDL_SCANCODE_LGUI));
    EXPECT_TRUE(bytes_seen.empty());
}
