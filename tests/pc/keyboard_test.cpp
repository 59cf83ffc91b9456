// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard as the PC delivers it: set-1 bytes through interrupt 9, the
// BIOS handler behind the vector, and the buffer entries of the key table.
#include "hosts/headless/headless_host.h"
#include "pc/keyboard_table.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Presses keys on the emulated PC and checks the bytes that an interrupt 9 handler reads and the
// entries that reach the BIOS buffer; the KeyTable tests ask the lookup functions directly. The
// hook is a plain function without arguments, so the bytes it saw and the handler it passes on to
// are kept in variables outside it. The fixture empties the buffer and the byte list and sets the
// BIOS handler before each of its tests.
std::vector<uint8_t> seen_bytes;
pc::InterruptHandler chained_vector = nullptr;

// Reads the byte first and then calls the old handler, which must still find the same byte at port
// 0x60. chained_vector has to be set before this hook is installed.
void recording_hook() {
    seen_bytes.push_back(pc::in_port(0x60));
    chained_vector();
}

class KeyboardTest : public ::testing::Test {
protected:
    KeyboardTest() : host_(headless::Script{}) {
        pc::install_host(&host_);
        pc::keyboard_buffer_clear();
        seen_bytes.clear();
        pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, pc::bios_keyboard_handler);
    }
    // The vector outlives the fixture, so a hook left in it would go on recording in later tests.
    ~KeyboardTest() override { pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, pc::bios_keyboard_handler); }
    headless::HeadlessHost host_;
};

TEST_F(KeyboardTest, AHookSeesEveryByteAndTheChainedBiosHandlerStillFillsTheBuffer) {
    // Saved before the hook goes in; the other way round the hook would call itself without end.
    chained_vector = pc::get_interrupt_vector(pc::KEYBOARD_INTERRUPT);
    pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, recording_hook);
    pc::press_key(pc::PcKey::Up, {});
    pc::release_key(pc::PcKey::Up);
    pc::press_key(pc::PcKey::R, {.shift = true});
    pc::release_key(pc::PcKey::R);
    // Up is an extended key, so 0xE0 precedes both its bytes. A release is the press code with the
    // top bit set: 0x48 becomes 0xC8, 0x13 becomes 0x93. The shift modifier adds no bytes of its
    // own.
    EXPECT_EQ(seen_bytes, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x13, 0x93}));
    ASSERT_FALSE(pc::keyboard_buffer_empty());
    EXPECT_EQ(pc::keyboard_buffer_take(), 0x4800);
    // Scan code in the high byte, character in the low one: 0x13 and 'R' (0x52). Releases leave no
    // entry.
    EXPECT_EQ(pc::keyboard_buffer_take(), 0x1352);
    EXPECT_TRUE(pc::keyboard_buffer_empty());
}

TEST_F(KeyboardTest, AFullBufferDropsFurtherKeys) {
    for (int i = 0; i < pc::KEYBOARD_BUFFER_SIZE + 3; ++i) pc::press_key(pc::PcKey::A, {});
    int taken = 0;
    while (!pc::keyboard_buffer_empty()) {
        EXPECT_EQ(pc::keyboard_buffer_take(), 0x1E61);
        ++taken;
    }
    EXPECT_EQ(taken, pc::KEYBOARD_BUFFER_SIZE);
}

struct EntryCase {
    pc::PcKey key;
    pc::Modifiers modifiers;
    int32_t entry;
};

TEST(KeyTable, BufferEntriesAsTheBiosGivesThem) {
    // Ctrl-C gives character 0x03 under scan code 0x2E, while Alt-R has no character and keeps a
    // low byte of 0.
    const EntryCase cases[] = {
        {pc::PcKey::Esc, {}, 0x011B},
        {pc::PcKey::Y, {}, 0x1579},
        {pc::PcKey::Y, {.shift = true}, 0x1559},
        {pc::PcKey::C, {.ctrl = true}, 0x2E03},  // Ctrl-C is a key like any other
        {pc::PcKey::R, {.alt = true}, 0x1300},
        {pc::PcKey::Digit5, {}, 0x0635},
        {pc::PcKey::Enter, {}, 0x1C0D},
        {pc::PcKey::PageDown, {}, 0x5100},
        {pc::PcKey::F1, {}, 0x3B00},
        {pc::PcKey::LeftShift, {}, pc::NO_BUFFER_ENTRY},
    };
    for (const EntryCase& c : cases)
        EXPECT_EQ(pc::buffer_entry(c.key, c.modifiers), c.entry) << static_cast<int>(c.key);
}

TEST(KeyTable, CharactersMapToTheirKeys) {
    struct {
        char32_t character;
        pc::PcKey key;
        bool shift, ctrl;
    } const cases[] = {
        {'y', pc::PcKey::Y, false, false},      {'Y', pc::PcKey::Y, true, false},
        {'3', pc::PcKey::Digit3, false, false}, {'?', pc::PcKey::Slash, true, false},
        {'\r', pc::PcKey::Enter, false, false}, {0x1B, pc::PcKey::Esc, false, false},
        {0x03, pc::PcKey::C, false, true},      {' ', pc::PcKey::Space, false, false},
    };
    for (const auto& c : cases) {
        pc::PcKey key;
        pc::Modifiers modifiers;
        // key has no value until the lookup succeeds, so the test must stop here on failure.
        ASSERT_TRUE(pc::key_for_character(c.character, key, modifiers)) << static_cast<int>(c.character);
        EXPECT_EQ(key, c.key) << static_cast<int>(c.character);
        EXPECT_EQ(modifiers.shift, c.shift);
        EXPECT_EQ(modifiers.ctrl, c.ctrl);
    }
    pc::PcKey key;
    pc::Modifiers modifiers;
    EXPECT_FALSE(pc::key_for_character(U'é', key, modifiers));
}

}  // namespace
