// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows console host's logic, tested on any system: console key events
// to set-1 bytes, input paced by passes, cells and the picture as half blocks.
#include "hosts/console/console_input.h"
#include "hosts/console/console_keys.h"
#include "hosts/console/console_screen.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using console::InputEvent;
using console::KeyEvent;
using K = pc::PcKey;

std::vector<uint8_t> port_bytes;
void recording_hook() {
    port_bytes.push_back(pc::in_port(0x60));
    pc::bios_keyboard_handler();
}

class ConsoleHostTest : public ::testing::Test {
protected:
    ConsoleHostTest() : host_(headless::Script{}) {
        pc::install_host(&host_);
        pc::keyboard_buffer_clear();
        port_bytes.clear();
        pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, recording_hook);
        pc::mouse_driver() = pc::MouseDriver{};
        pc::mouse_driver().installed = true;
    }
    ~ConsoleHostTest() override { pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, pc::bios_keyboard_handler); }

    std::vector<uint16_t> buffer_entries() {
        std::vector<uint16_t> entries;
        while (!pc::keyboard_buffer_empty()) entries.push_back(pc::keyboard_buffer_take());
        return entries;
    }
    headless::HeadlessHost host_;
};

KeyEvent key(bool down, uint16_t scan, uint32_t state = 0, uint16_t virtual_key = 0) {
    KeyEvent event;
    event.down = down;
    event.scan_code = scan;
    event.control_state = state;
    event.virtual_key = virtual_key;
    return event;
}

InputEvent key_input(bool down, uint16_t scan) { return {InputEvent::Kind::Key, key(down, scan), {}}; }
InputEvent mouse_input(int column, int row, uint16_t buttons) {
    return {InputEvent::Kind::Mouse, {}, {column, row, buttons}};
}

TEST(ConsoleKeys, ScanCodesAndTheGreyFlagNameThePcKey) {
    struct Case {
        uint16_t scan;
        uint32_t state;
        uint16_t virtual_key;
        K key;
    } cases[] = {
        {0x1E, 0, 0x41, K::A},
        {0x48, console::ENHANCED_KEY, 0x26, K::Up},
        {0x48, 0, 0x26, K::Keypad8},  // Num Lock off: the keypad's own code
        {0x1C, 0, 0x0D, K::Enter},
        {0x1C, console::ENHANCED_KEY, 0x0D, K::KeypadEnter},
        {0x1D, console::ENHANCED_KEY, 0x11, K::RightCtrl},
        {0x45, console::ENHANCED_KEY, console::VK_NUMLOCK_KEY, K::NumLock},
        {0x37, 0, 0x6A, K::KeypadStar},
        {0x37, console::ENHANCED_KEY, 0x2C, K::None},  // Print Screen
        {0x5B, console::ENHANCED_KEY, 0x5B, K::None},  // the Windows key
    };
    for (const Case& c : cases)
        EXPECT_EQ(console::pc_key_of(key(true, c.scan, c.state, c.virtual_key)), c.key) << std::hex << c.scan;
}

TEST_F(ConsoleHostTest, MakesBreaksAndBufferEntriesAsAPcKeyboardSendsThem) {
    console::ConsoleKeyboard keyboard;
    keyboard.deliver(key(true, 0x48, console::ENHANCED_KEY));
    keyboard.deliver(key(false, 0x48, console::ENHANCED_KEY));
    keyboard.deliver(key(true, 0x1E, console::SHIFT_PRESSED));
    KeyEvent repeated = key(true, 0x1E);
    repeated.repeat_count = 2;  // the console folded two repeats into one event
    keyboard.deliver(repeated);
    EXPECT_EQ(port_bytes, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x1E, 0x1E}));
    EXPECT_EQ(buffer_entries(), (std::vector<uint16_t>{0x4800, 0x1E41, 0x1E61, 0x1E61}));
    port_bytes.clear();
    EXPECT_TRUE(keyboard.release_all());
    EXPECT_EQ(port_bytes, (std::vector<uint8_t>{0x9E}));
}

// The menu acts on the last keyboard byte a pass finds when it looks: a
// release handed over before a pass has looked since its press hides it.
TEST_F(ConsoleHostTest, AReleaseWaitsUntilAPassHasLookedSinceItsPress) {
    struct Case {
        const char* name;
        bool pressed_at_pass_end;
        int ends_before_release;
    } cases[] = {
        {"taken at a pass's end: the next pass looks", true, 1},
        {"taken in a pause inside a pass, which had looked", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port_bytes.clear();
        console::ConsoleInput input;
        input.add(key_input(true, 0x1E));
        input.add(key_input(false, 0x1E));
        input.add(key_input(true, 0x30));
        EXPECT_TRUE(input.deliver(c.pressed_at_pass_end));
        EXPECT_EQ(port_bytes, (std::vector<uint8_t>{0x1E}));
        EXPECT_FALSE(input.deliver(false));  // a pause in the middle of the pass
        for (int end = 1; end < c.ends_before_release; ++end) EXPECT_FALSE(input.deliver(true));
        EXPECT_TRUE(input.deliver(true));
        EXPECT_EQ(port_bytes, (std::vector<uint8_t>{0x1E, 0x9E, 0x30}));
        EXPECT_TRUE(input.empty());
        buffer_entries();
    }
}

TEST_F(ConsoleHostTest, AClickIsHeldUntilAPassHasLookedAndCellsBecomeVirtualPixels) {
    console::ConsoleInput input;
    input.add(mouse_input(10, 5, 1));
    input.add(mouse_input(10, 5, 0));
    input.deliver(true);
    EXPECT_EQ(pc::mouse_driver().buttons, 1);
    EXPECT_EQ(pc::mouse_driver().x, 80);
    EXPECT_EQ(pc::mouse_driver().y, 40);
    input.deliver(true);
    EXPECT_EQ(pc::mouse_driver().buttons, 0);
    // Moves with the button held go through at once.
    input.add(mouse_input(11, 5, 1));
    input.add(mouse_input(12, 5, 1));
    input.deliver(true);
    EXPECT_EQ(pc::mouse_driver().x, 96);
}

TEST(ConsoleScreen, TextCellsKeepTheVgaAttributeWithoutBlinkAndShowThePointer) {
    static pc::Display display;
    for (auto& row : display.text)
        for (pc::Cell& cell : row) cell = {' ', 0x1F};
    display.text[0][0] = {0xC4, 0x9E};  // a blinking yellow line on blue
    console::Screen screen = console::text_screen(display, true, 8 * 3, 8 * 2);
    EXPECT_EQ(screen[0][0].glyph, u'\u2500');
    EXPECT_EQ(screen[0][0].attribute, 0x1E);
    EXPECT_EQ(screen[2][3].attribute, (0x1F & 0x77) ^ 0x77);  // the driver's default masks
    EXPECT_EQ(screen[2][4].attribute, 0x1F);
}

TEST(ConsoleScreen, OnlyEachRowsChangedSpanIsWritten) {
    console::Screen shown, next;
    next[3][5].glyph = u'x';
    next[3][70].attribute = 0x4F;
    next[24][79].glyph = u'y';
    std::vector<console::Span> spans = console::changed_spans(shown, next);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].row, 3);
    EXPECT_EQ(spans[0].first, 5);
    EXPECT_EQ(spans[0].last, 70);
    EXPECT_EQ(spans[1].row, 24);
    EXPECT_EQ(spans[1].first, 79);
    EXPECT_TRUE(console::changed_spans(next, next).empty());
}

// Picture rows 0-3 of each cell in the foreground, 4-7 in the background,
// through the DAC as it stands, so that a fade steps the cells.
TEST(ConsolePicture, HalfBlocksTakeTheNearestConsoleColourThroughTheDac) {
    static pc::Display display;
    for (int y = 0; y < pc::GRAPHICS_HEIGHT; ++y)
        std::memset(&display.frame[y * pc::GRAPHICS_WIDTH], y % 8 < 4 ? 1 : 2, pc::GRAPHICS_WIDTH);
    auto set_dac = [](uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
        display.dac[index][0] = red;
        display.dac[index][1] = green;
        display.dac[index][2] = blue;
    };
    set_dac(1, 63, 21, 21);  // bright red
    set_dac(2, 0, 0, 42);    // blue
    console::Screen screen = console::picture_screen(display);
    EXPECT_EQ(screen[0][0].glyph, u'\u2580');
    EXPECT_EQ(screen[0][0].attribute, 0x1C);
    EXPECT_EQ(screen[24][79].attribute, 0x1C);
    set_dac(1, 31, 10, 10);  // half way down the fade
    set_dac(2, 0, 0, 0);
    EXPECT_EQ(console::picture_screen(display)[0][0].attribute, 0x04);
}

// "Press A Key..." in graphics mode: the characters as text over the
// blocks, in the colour of their DAC entry, on black, with the blanks
// between them; the rest of the row stays picture.
TEST(ConsolePicture, CharactersWrittenInGraphicsModeShowAsText) {
    static pc::Display display;
    display.dac[15][0] = display.dac[15][1] = display.dac[15][2] = 63;
    for (auto& row : display.text)
        for (auto& cell : row) cell = pc::Cell{' ', 0x07};
    display.text[24][12] = pc::Cell{'P', 15};
    display.text[24][14] = pc::Cell{0x82, 15};  // e acute in code page 437
    console::Screen screen = console::picture_screen(display);
    EXPECT_EQ(screen[24][11].glyph, u'\u2580');
    EXPECT_EQ(screen[24][12].glyph, u'P');
    EXPECT_EQ(screen[24][12].attribute, 0x0F);
    EXPECT_EQ(screen[24][13].glyph, u' ');  // between words: the text's own blank
    EXPECT_EQ(screen[24][14].glyph, u'\u00e9');
    EXPECT_EQ(screen[24][15].glyph, u'\u2580');
    EXPECT_EQ(screen[23][12].glyph, u'\u2580');
}

TEST(ConsolePicture, EachVgaColourIsItsOwnNearest) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(console::nearest_vga_colour(console::vga_colour(i)), i);
}

TEST(ConsoleNotice, WrapsAtBlanksToTheWindowsWidth) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(console::wrapped_lines("Please make this window larger", 12),
              Lines({"Please make", "this window", "larger"}));
    EXPECT_EQ(console::wrapped_lines("a verylongword b", 5), Lines({"a", "veryl", "ongwo", "rd b"}));
    EXPECT_EQ(console::wrapped_lines("  fits  ", 80), Lines({"fits  "}));
    EXPECT_TRUE(console::wrapped_lines("", 10).empty());
}

}  // namespace
