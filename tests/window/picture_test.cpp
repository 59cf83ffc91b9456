// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA's picture pixel for pixel: cells of the 9 by 16 font, the ninth
// column, the 16 colours, blinking, the cursor, the pointer, and mode 0x13
// through the colour table.
#include "hosts/window/picture.h"
#include "hosts/headless/headless_host.h"
#include "pc/graphics_font.h"
#include "pc/pc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using window::Pixel;

// A cell drawn alone, as 16 lines of 9: '#' the foreground, '.' the background.
std::vector<std::string> cell_picture(pc::Cell cell, bool blinking_on, Pixel& foreground, Pixel& background) {
    // Packed without gaps: the last argument of draw_cell is the distance between lines, here one
    // cell's width.
    Pixel pixels[window::CELL_HEIGHT * window::CELL_WIDTH];
    window::draw_cell(pc::text_font(), cell, blinking_on, pixels, window::CELL_WIDTH);
    // The low four bits are the foreground, the next three the background. 0x9E gives 14 on 1, and
    // its bit 7 is left to blinking.
    foreground = window::text_colour(cell.attribute & 0x0F);
    background = window::text_colour((cell.attribute >> 4) & 0x07);
    std::vector<std::string> lines;
    for (int y = 0; y < window::CELL_HEIGHT; ++y) {
        std::string line;
        for (int x = 0; x < window::CELL_WIDTH; ++x) {
            Pixel p = pixels[y * window::CELL_WIDTH + x];
            // A pixel in neither colour becomes '?', which no expected picture holds, so a stray
            // colour fails the comparison. The foreground is tested first: with both colours
            // equal, the cell would read as all '#'.
            line += p == foreground ? '#' : p == background ? '.' : '?';
        }
        lines.push_back(line);
    }
    return lines;
}

const std::vector<std::string> LETTER_A = {
    ".........", ".........", "...#.....", "..###....", ".##.##...", "##...##..", "##...##..", "#######..",
    "##...##..", "##...##..", "##...##..", "##...##..", ".........", ".........", ".........", ".........",
};
// The line-drawing code 0xC4: its ninth column continues the line.
const std::vector<std::string> HORIZONTAL_LINE = {
    ".........", ".........", ".........", ".........", ".........", ".........", ".........", "#########",
    ".........", ".........", ".........", ".........", ".........", ".........", ".........", ".........",
};
// The shade 0xB1 is no line-drawing code: its ninth column is background.
const std::vector<std::string> MEDIUM_SHADE = {
    ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..",
    ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..", ".#.#.#.#.", "#.#.#.#..",
};
// Sixteen background lines, what a blinking cell shows in its off phase.
const std::vector<std::string> BLANK(16, ".........");

}  // namespace

TEST(WindowPicture, TheTextFontHasAllOfCodePage437) {
    const pc::TextFont& font = pc::text_font();
    ASSERT_TRUE(font.loaded) << "console-data is needed";
    int covered = 0;
    pc::TextFont again;
    // Read a second time from the path the loaded font came from, because only read_psf_font
    // reports how many of the codes have a glyph.
    ASSERT_TRUE(pc::read_psf_font(font.path, again, covered));
    EXPECT_EQ(covered, 256) << font.path;
}

TEST(WindowPicture, CellsInTheirAttributes) {
    struct Case {
        uint8_t character, attribute;
        bool blinking_on;
        // A reference is enough, as the pictures are constants at namespace scope and outlive the
        // table.
        const std::vector<std::string>& lines;
        Pixel foreground, background;
    };
    const Case cases[] = {
        {'A', 0x1E, true, LETTER_A, window::rgb(0xFF, 0xFF, 0x55), window::rgb(0, 0, 0xAA)},
        {'A', 0x70, true, LETTER_A, window::rgb(0, 0, 0), window::rgb(0xAA, 0xAA, 0xAA)},
        {0xC4, 0x1F, true, HORIZONTAL_LINE, window::rgb(0xFF, 0xFF, 0xFF), window::rgb(0, 0, 0xAA)},
        {0xC4, 0x4E, true, HORIZONTAL_LINE, window::rgb(0xFF, 0xFF, 0x55), window::rgb(0xAA, 0, 0)},
        {0xB1, 0x07, true, MEDIUM_SHADE, window::rgb(0xAA, 0xAA, 0xAA), window::rgb(0, 0, 0)},
        {0xB1, 0x61, true, MEDIUM_SHADE, window::rgb(0, 0, 0xAA), window::rgb(0xAA, 0x55, 0)},
        // Bit 7 blinks: in the phase on, the foreground; in the phase off, only
        // the background (colours 0 to 7).
        {'A', 0x9E, true, LETTER_A, window::rgb(0xFF, 0xFF, 0x55), window::rgb(0, 0, 0xAA)},
        {'A', 0x9E, false, BLANK, window::rgb(0xFF, 0xFF, 0x55), window::rgb(0, 0, 0xAA)},
    };
    for (const Case& c : cases) {
        Pixel foreground, background;
        EXPECT_EQ(cell_picture({c.character, c.attribute}, c.blinking_on, foreground, background), c.lines)
            << std::hex << int{c.character} << " in " << int{c.attribute};
        // The picture is only relative to text_colour's answers. These two checks tie those
        // answers to fixed RGB values, so a wrong palette can't pass with the right shape.
        EXPECT_EQ(foreground, c.foreground);
        EXPECT_EQ(background, c.background);
    }
}

TEST(WindowPicture, TheSixteenColours) {
    // Alpha, red, green, blue from the top byte down. Colour 6 breaks the pattern: its green is
    // halved to 0x55, which makes brown and not dark yellow.
    const Pixel expected[16] = {
        0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
        0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(window::text_colour(i), expected[i]) << i;
}

TEST(WindowPicture, CursorAndPointerOnTheTextScreen) {
    headless::HeadlessHost host{headless::Script()};
    // The display is global state behind the host, so the host is installed before the mode is set
    // and the cell is written.
    pc::install_host(&host);
    pc::set_video_mode(pc::VIDEO_MODE_TEXT);
    pc::Display& display = pc::display();
    display.text[2][5] = {'A', 0x1E};
    display.cursor_column = 5;
    display.cursor_row = 2;
    display.cursor_shape = pc::CURSOR_SHAPE_UNDERLINE;
    std::vector<Pixel> pixels(window::TEXT_WIDTH * window::TEXT_HEIGHT);
    auto at = [&](int column, int row, int x, int y) {
        return pixels[(row * 16 + y) * window::TEXT_WIDTH + column * 9 + x];
    };
    window::TextLook look;
    look.pointer_column = 0;
    look.pointer_row = 0;
    window::draw_text_screen(display, pc::text_font(), look, pixels.data());
    // The underline cursor: lines 13 and 14, all nine columns, in the cell's foreground.
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(at(5, 2, x, 12), window::text_colour(1));
        EXPECT_EQ(at(5, 2, x, 13), window::text_colour(14));
        EXPECT_EQ(at(5, 2, x, 14), window::text_colour(14));
        EXPECT_EQ(at(5, 2, x, 15), window::text_colour(1));
    }
    // The pointer on a blank in light grey on black: (0x07 AND 0x77) XOR 0x77 = 0x70.
    EXPECT_EQ(window::pointer_attribute(0x07), 0x70);
    // 0x9E AND 0x77 is 0x16, and XOR 0x77 makes 0x61: the blink and bright bits are dropped and
    // the colours inverted.
    EXPECT_EQ(window::pointer_attribute(0x9E), 0x61);
    // Both cells are blank, so any pixel shows the background: light grey under the pointer, black
    // beside it.
    EXPECT_EQ(at(0, 0, 4, 8), window::text_colour(7));
    EXPECT_EQ(at(1, 0, 4, 8), window::text_colour(0));
    // With the cursor off, the same pixel falls back to the cell's blue background.
    look.cursor_on = false;
    window::draw_text_screen(display, pc::text_font(), look, pixels.data());
    EXPECT_EQ(at(5, 2, 0, 13), window::text_colour(1));
}

TEST(WindowPicture, GraphicsThroughTheColourTableAndOneFadeStep) {
    headless::HeadlessHost host{headless::Script()};
    pc::install_host(&host);
    pc::set_video_mode(pc::VIDEO_MODE_GRAPHICS);
    pc::Display& display = pc::display();
    display.frame[0] = 5;
    // The last pixel of the 320 by 200 frame, index 63999, so a wrong line length or a picture cut
    // short shows up.
    display.frame[320 * 199 + 319] = 6;
    // The VGA takes the entry's number at port 0x3C8, then three levels of 0 to 63 at 0x3C9 in the
    // order red, green, blue.
    auto set_entry = [](uint8_t entry, uint8_t red, uint8_t green, uint8_t blue) {
        pc::out_port(0x3C8, entry);
        for (uint8_t level : {red, green, blue}) pc::out_port(0x3C9, level);
    };
    set_entry(5, 63, 32, 0);
    set_entry(6, 10, 1, 0);
    std::vector<Pixel> pixels(320 * 200);
    window::draw_graphics_screen(display, pixels.data());
    // The division drops the fraction: 32 * 255 / 63 is 129.5 and gives 129.
    EXPECT_EQ(pixels[0], window::rgb(255, 129, 0));  // level * 255 / 63
    EXPECT_EQ(pixels[320 * 199 + 319], window::rgb(40, 4, 0));
    EXPECT_EQ(pixels[1], window::rgb(0, 0, 0));
    // The frame is untouched and only the table changes, so the next drawing must look the colours
    // up anew. 11 * 255 / 63 gives 44.
    set_entry(6, 11, 2, 1);  // a fade step: each level one up
    window::draw_graphics_screen(display, pixels.data());
    EXPECT_EQ(pixels[320 * 199 + 319], window::rgb(44, 8, 4));
    // The display is shared by the tests in this process, so it is left in text mode.
    pc::set_video_mode(pc::VIDEO_MODE_TEXT);
}

TEST(WindowPicture, FourToThreeWithBlackBarsAndThePointersPosition) {
    struct Case {
        int width, height;
        window::Area area;
    };
    // The tighter side sets the size and the rest is split into two bars. 1080 * 4 / 3 is 1440,
    // leaving (1920 - 1440) / 2 = 240 on each side; 800 * 3 / 4 is 600, leaving 200 above and
    // below.
    const Case cases[] = {
        {720, 540, {0, 0, 720, 540}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {800, 1000, {0, 200, 800, 600}},
    };
    for (const Case& c : cases) {
        window::Area area = window::picture_area(c.width, c.height);
        EXPECT_EQ(std::vector<int>({area.x, area.y, area.width, area.height}),
                  std::vector<int>({c.area.x, c.area.y, c.area.width, c.area.height}))
            << c.width << "x" << c.height;
    }
    window::Area area = window::picture_area(1920, 1080);
    int16_t x = 0, y = 0;
    EXPECT_TRUE(window::virtual_position(area, 240, 0, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t{0}, int16_t{0}));
    // The area's last pixel, 240 + 1440 - 1 = 1679, must land on the last of 640 positions: 1439 *
    // 640 / 1440 is 639 after rounding down. Likewise 1079 gives 199 of 200.
    EXPECT_TRUE(window::virtual_position(area, 1679, 1079, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t{639}, int16_t{199}));
    EXPECT_FALSE(window::virtual_position(area, 100, 500, x, y));  // over the left bar
    // x held 639 from the call before, so 0 shows that a position over the bar is still written,
    // although the result is false.
    EXPECT_EQ(x, 0);
}
