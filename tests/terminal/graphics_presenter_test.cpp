// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's graphics presenter: where the picture goes, what a real
// terminal emulator (libvterm) shows of its symbols, and the kitty image.
#include "hosts/terminal/graphics_presenter.h"
#include "pc/graphics_font.h"

#include <gtest/gtest.h>

#include <spng.h>
#include <vterm.h>
#include <zlib.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>

namespace {

using GraphicsCaps = terminal::Capabilities;
using terminal::PictureCells;

// One row of the fit_picture table. The two cell sizes are in pixels, with 0 for a terminal that
// did not tell them, and expected counts left and top in cells from 0.
struct FitCase {
    int columns, rows;
    int cell_width_px, cell_height_px;
    bool pixel_image;
    PictureCells expected;
};

TEST(GraphicsPresenter, PictureKeepsTheScreensShapeCentredInItsBlock) {
    // The expected shape is 4:3 as seen, not 320:200. With cells twice as tall as wide, 25 rows
    // are 50 units high, so the picture is 67 columns wide and the 13 left over split into 6 and
    // 7. At 80 by 60 the width decides: 80 units wide gives 60 high, which is 30 rows with 15
    // above. In the last case the single row is used although a pixel image would leave it free.
    const FitCase cases[] = {
        {80, 25, 0, 0, false, {6, 0, 67, 25}},      // limited by the height; cells twice as tall as wide
        {80, 25, 10, 20, false, {6, 0, 67, 25}},    // the same, told
        {80, 60, 0, 0, false, {0, 15, 80, 30}},     // limited by the width
        {80, 25, 9, 18, true, {8, 0, 64, 24}},      // a pixel image keeps the last row free
        {100, 30, 10, 10, false, {30, 0, 40, 30}},  // square cells
        {1, 1, 0, 0, true, {0, 0, 1, 1}},
    };
    for (const FitCase& c : cases) {
        GraphicsCaps caps;
        caps.cell_width_px = c.cell_width_px;
        caps.cell_height_px = c.cell_height_px;
        PictureCells p = terminal::fit_picture(c.columns, c.rows, caps, c.pixel_image);
        // Compared as arrays so that a failure prints all four numbers together.
        EXPECT_EQ((std::array{p.left, p.top, p.columns, p.rows}),
                  (std::array{c.expected.left, c.expected.top, c.expected.columns, c.expected.rows}))
            << c.columns << "x" << c.rows;
    }
}

// A terminal emulator that is fed the bytes.
class Screen {
public:
    // vterm_new takes rows before columns, the reverse of this constructor.
    Screen(int columns, int rows) : vt_(vterm_new(rows, columns), vterm_free) {
        // Symbols arrive as UTF-8, so this must be on before the first feed.
        vterm_set_utf8(vt_.get(), 1);
        screen_ = vterm_obtain_screen(vt_.get());
        vterm_screen_reset(screen_, 1);
    }
    void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
    // Takes positions as cursor addresses count them, while libvterm counts from 0 and puts the
    // row first. The position must lie on the screen.
    VTermScreenCell cell(int column, int row) const {  // from 1
        VTermScreenCell c;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return c;
    }
    // Encodes only the cell's first code point, in up to three bytes, which covers everything to
    // U+FFFF. U+2190, for example, becomes E2 86 90.
    std::string text(int column, int row) const {
        VTermScreenCell c = cell(column, row);
        // A cell that was erased or never written holds 0. It reads as a space, so callers cannot
        // tell an erase from a written blank.
        if (c.chars[0] == 0) return " ";
        char utf8[8] = {};
        uint32_t u = c.chars[0];
        if (u < 0x80)
            utf8[0] = static_cast<char>(u);
        else if (u < 0x800)
            utf8[0] = static_cast<char>(0xC0 | u >> 6), utf8[1] = static_cast<char>(0x80 | (u & 0x3F));
        else
            utf8[0] = static_cast<char>(0xE0 | u >> 12), utf8[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F)),
            utf8[2] = static_cast<char>(0x80 | (u & 0x3F));
        return utf8;
    }
    // The column (from 1) where `wanted` (ASCII) begins in the row, or 0.
    int find_text(int row, int columns, const std::string& wanted) const {
        // The last start tried is the one where the text still ends inside the row: 14 characters
        // in 80 columns can begin at 67 at the latest.
        for (int c = 1; c + static_cast<int>(wanted.size()) - 1 <= columns; ++c) {
            int i = 0;
            while (i < static_cast<int>(wanted.size()) && text(c + i, row) == std::string(1, wanted[i])) ++i;
            if (i == static_cast<int>(wanted.size())) return c;
        }
        return 0;
    }
    // The colour a player sees over most of the cell: the background of a
    // blank, the foreground of a full block.
    uint32_t shown_rgb(int column, int row) const {
        VTermScreenCell c = cell(column, row);
        // Only U+2588 counts as solid. For a partial block the result is the background, so
        // callers should probe cells well inside an area of one colour.
        bool solid = c.chars[0] == 0x2588;
        VTermColor colour = solid ? c.fg : c.bg;
        // Converts in place, turning a palette index into RGB, so one expected value serves both
        // colour modes.
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return uint32_t{colour.rgb.red} << 16 | uint32_t{colour.rgb.green} << 8 | colour.rgb.blue;
    }
    uint32_t foreground_rgb(int column, int row) const {
        VTermColor colour = cell(column, row).fg;
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return uint32_t{colour.rgb.red} << 16 | uint32_t{colour.rgb.green} << 8 | colour.rgb.blue;
    }

private:
    std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
    // Belongs to vt_ and is freed with it.
    VTermScreen* screen_;
};

// Left half red, right half blue, a grey palette entry 0 under it all.
std::unique_ptr<pc::Display> halves_display() {
    auto d = std::make_unique<pc::Display>();
    // Entries not set below stay black. A component runs from 0 to 63, and 63 shows as 255.
    std::memset(d->dac, 0, sizeof d->dac);
    d->dac[1][0] = 63;
    d->dac[2][2] = 63;
    d->dac[15][0] = d->dac[15][1] = d->dac[15][2] = 63;
    d->video_mode = pc::VIDEO_MODE_GRAPHICS;
    // Blank text everywhere, so that only the frame's pixels show until a test writes characters.
    for (auto& row : d->text)
        for (auto& cell : row) cell = pc::Cell{' ', 0};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) d->frame[y * 320 + x] = x < 160 ? 1 : 2;
    return d;
}

// ESC is the only control let through, so even a carriage return or line feed fails. The loop
// variable is unsigned because UTF-8 bytes from 0x80 up could otherwise be negative and count as
// controls.
bool sends_only_its_own_controls(const std::string& bytes) {
    for (unsigned char b : bytes)
        if ((b < 0x20 && b != 0x1B) || b == 0x7F) return false;
    return true;
}

TEST(GraphicsPresenter, SymbolsShowTheFrameThroughTheColourTable) {
    auto d = halves_display();
    // Pure red and pure blue both exist in the 256-colour cube, so the palette mode must match
    // them exactly too.
    for (terminal::ColourMode mode : {terminal::ColourMode::TrueColour, terminal::ColourMode::Palette256}) {
        GraphicsCaps caps;
        caps.colours = mode;
        Screen screen(80, 25);
        // A light background makes any cell the presenter fails to paint stand out against the
        // black margins expected below.
        screen.feed("\x1b[47m\x1b[2J");  // whatever was there before
        std::string bytes = terminal::render_graphics(*d, 1, 1, 80, 25, caps);
        screen.feed(bytes);
        EXPECT_TRUE(sends_only_its_own_controls(bytes));
        // The closing reset keeps the picture's last colours from running into whatever is written
        // next.
        EXPECT_TRUE(bytes.ends_with("\x1b[0m"));
        for (int row : {1, 12, 25}) {
            EXPECT_EQ(screen.shown_rgb(10, row), 0xFF0000u) << "row " << row << ", mode " << static_cast<int>(mode);
            EXPECT_EQ(screen.shown_rgb(70, row), 0x0000FFu) << "row " << row;
            // Outside the picture (columns 7 to 73): black.
            EXPECT_EQ(screen.shown_rgb(6, row), 0x000000u);
            EXPECT_EQ(screen.shown_rgb(74, row), 0x000000u);
            EXPECT_EQ(screen.text(3, row), " ");
        }
    }
}

// Runs of one colour and the black margins are erased (ECH) only where an
// erase takes the background colour (terminfo bce); elsewhere, as in GNU
// screen, they are spaces, or they would show the terminal's own background.
TEST(GraphicsPresenter, BlanksAreErasedOnlyWhereAnEraseKeepsTheColour) {
    auto d = halves_display();
    for (bool erase : {true, false}) {
        GraphicsCaps caps;
        caps.colours = terminal::ColourMode::Palette256;
        caps.erase_characters = erase;
        std::string bytes = terminal::render_graphics(*d, 1, 1, 80, 25, caps);
        bool has_erase = false;
        // Finds the final byte of every CSI sequence by skipping its digits and semicolons: in ESC
        // [ 6 X that is X, the erase.
        for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
            size_t end = bytes.find_first_not_of("0123456789;", at + 2);
            if (end != std::string::npos && bytes[end] == 'X') has_erase = true;
        }
        EXPECT_EQ(has_erase, erase);
        Screen screen(80, 25);
        screen.feed("\x1b[47m\x1b[2J");
        screen.feed(bytes);
        EXPECT_EQ(screen.shown_rgb(10, 12), 0xFF0000u) << erase;
        EXPECT_EQ(screen.shown_rgb(3, 12), 0x000000u) << erase;
    }
}

TEST(GraphicsPresenter, TextOfTheGraphicsScreenIsShownAsTextAtItsPlace) {
    auto d = halves_display();
    const char* prompt = "Press A Key...";
    for (int c = 0; prompt[c]; ++c) d->text[23][11 + c] = pc::Cell{static_cast<uint8_t>(prompt[c]), 15};
    // Bytes of data that are controls show as their glyphs.
    d->text[0][0] = pc::Cell{0x1B, 15};
    // Sent raw, 0x07 would ring the bell and 0x1B would begin an escape sequence. The check for
    // stray controls lets ESC pass, so the glyphs themselves are looked up below.
    d->text[0][1] = pc::Cell{0x07, 15};
    GraphicsCaps caps;
    caps.colours = terminal::ColourMode::TrueColour;
    std::string bytes = terminal::render_graphics(*d, 1, 1, 80, 25, caps);
    EXPECT_TRUE(sends_only_its_own_controls(bytes));
    Screen screen(80, 25);
    screen.feed(bytes);
    int at = screen.find_text(24, 80, prompt);
    // The row's actual text goes into the message, since a bare 0 would not tell what was drawn
    // there.
    ASSERT_NE(at, 0) << [&] {
        std::string r;
        for (int c = 1; c <= 80; ++c) r += screen.text(c, 24);
        return r;
    }();
    // Grid columns 11 to 24 lie over terminal columns 25 to 47 of the picture.
    EXPECT_GE(at, 25);
    // The 14 letters take one cell each, fewer than the 23 cells beneath their grid columns, so a
    // range is tested. The last letter stands at at + 13, which must not pass column 47.
    EXPECT_LE(at + 14, 48);
    EXPECT_EQ(screen.foreground_rgb(at, 24), 0xFFFFFFu);
    EXPECT_EQ(screen.text(7, 1), "\u2190");
    EXPECT_EQ(screen.text(8, 1), "\u2022");
}

// Gathers six bits a digit and puts out a byte once eight are there: four digits leave 6, 4, 2 and
// 0 bits over and give three bytes. Characters outside the alphabet, padding among them, are
// skipped without resetting the count, so padding may stand only at the very end of joined chunks.
std::string base64_decode(const std::string& text) {
    static const std::string DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        size_t v = DIGITS.find(c);
        if (v == std::string::npos) continue;
        bits = bits << 6 | static_cast<uint32_t>(v);
        if ((count += 6) >= 8) out += static_cast<char>(bits >> (count -= 8));
    }
    return out;
}

// The PNG of a kitty image, its chunks joined again.
std::string kitty_png(const std::string& bytes) {
    std::string payload;
    // Each chunk is ESC _ G, keys, a semicolon, data, ESC \. The search goes on from the
    // terminator, which cannot match the opening again.
    for (size_t at = bytes.find("\x1b_G"); at != std::string::npos; at = bytes.find("\x1b_G", at)) {
        size_t data = bytes.find(';', at) + 1, end = bytes.find("\x1b\\", data);
        payload += bytes.substr(data, end - data);
        at = end;
    }
    return base64_decode(payload);
}

// Decoded by libspng, CRCs checked, to 8-bit RGB.
std::vector<uint8_t> decode_png(const std::string& png, uint32_t& width, uint32_t& height) {
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, png.data(), png.size());
    spng_ihdr header{};
    size_t size = 0;
    std::vector<uint8_t> rgb;
    if (spng_get_ihdr(context, &header) == 0 && spng_decoded_image_size(context, SPNG_FMT_RGB8, &size) == 0) {
        rgb.resize(size);
        if (spng_decode_image(context, rgb.data(), size, SPNG_FMT_RGB8, 0) != 0) rgb.clear();
    }
    spng_ctx_free(context);
    width = header.width, height = header.height;
    return rgb;
}

TEST(GraphicsPresenter, KittyImageCarriesTheWholeFrame) {
    auto d = halves_display();
    // One white pixel in the corner shows a shifted or flipped image, which two plain halves could
    // hide in part.
    d->frame[0] = 15;
    GraphicsCaps caps;
    caps.kitty_images = true;
    caps.cell_width_px = 10;
    caps.cell_height_px = 20;
    std::string bytes = terminal::render_graphics(*d, 1, 1, 80, 25, caps);
    EXPECT_TRUE(sends_only_its_own_controls(bytes));
    size_t first = bytes.find("\x1b_G");
    ASSERT_NE(first, std::string::npos);
    std::string head = bytes.substr(first, bytes.find(';', first) - first);
    // The comma is part of the search, so c=64 does not match c=640.
    for (const char* key : {"a=T", "f=100", "c=64", "r=24", "C=1", "q=2"})
        EXPECT_NE(head.find(std::string(key) + ","), std::string::npos) << key << " in " << head;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb = decode_png(kitty_png(bytes), width, height);
    ASSERT_EQ(rgb.size(), 320u * 200 * 3);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 200u);
    EXPECT_EQ((std::array{rgb[0], rgb[1], rgb[2]}), (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ((std::array{rgb[3], rgb[4], rgb[5]}), (std::array<uint8_t, 3>{255, 0, 0}));
    // The last pixel, number 63999, whose three bytes begin at 191997 and end the buffer.
    size_t right = (199 * 320 + 319) * 3;
    EXPECT_EQ((std::array{rgb[right], rgb[right + 1], rgb[right + 2]}), (std::array<uint8_t, 3>{0, 0, 255}));
}

// A fade step changes only colours: in a kitty image only the PNG's palette
// differs, in sixels only the colour registers, so the pixels are not
// encoded again; a changed frame is.
TEST(GraphicsPresenter, FadeStepsChangeOnlyThePalette) {
    auto d = halves_display();
    GraphicsCaps kitty;
    kitty.kitty_images = true;
    GraphicsCaps sixel;
    sixel.sixel = true;
    sixel.cell_width_px = 8, sixel.cell_height_px = 16;
    // Cuts off everything that may hold colours. In a PNG the palette comes before the image data,
    // and the 4 bytes before "IDAT" are that chunk's length. In sixels the skip runs over all
    // register definitions, and over a colour selection directly after them, to the first other
    // character.
    auto pixels_part = [](const std::string& bytes, bool png) {
        if (png) {
            std::string image = kitty_png(bytes);
            return image.substr(image.find("IDAT") - 4);
        }
        size_t registers_end = bytes.find_first_not_of("#0123456789;", bytes.find('#'));
        return bytes.substr(registers_end);
    };
    for (bool png : {true, false}) {
        SCOPED_TRACE(png ? "kitty" : "sixel");
        const GraphicsCaps& caps = png ? kitty : sixel;
        d->dac[1][0] = 20;
        std::string dim = terminal::render_graphics(*d, 1, 1, 80, 25, caps);
        d->dac[1][0] = 40;
        std::string bright = terminal::render_graphics(*d, 1, 1, 80, 25, caps);
        EXPECT_NE(dim, bright);
        EXPECT_EQ(pixels_part(dim, png), pixels_part(bright, png));
        // A single pixel changes from red to blue with the palette left alone, so any difference
        // must come from the pixels.
        d->frame[5] = 2;
        EXPECT_NE(pixels_part(terminal::render_graphics(*d, 1, 1, 80, 25, caps), png), pixels_part(bright, png));
        // Put back so that the second format starts from the same frame.
        d->frame[5] = 1;
    }
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb = decode_png(kitty_png(terminal::render_graphics(*d, 1, 1, 80, 25, kitty)), width, height);
    ASSERT_EQ(rgb.size(), 320u * 200 * 3);
    // Red is still 40 from the last step. Six bits widen to eight by repeating the top two: 160 +
    // 2 = 162.
    EXPECT_EQ(rgb[0], 40 << 2 | 40 >> 4);
}

// A sixel image read back: its size, its palette and the colour of every
// pixel (-1 where none was set).
struct SixelImage {
    int width = 0, height = 0;
    std::map<int, std::array<int, 3>> palette;  // percent
    std::vector<int> pixels;
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

SixelImage decode_sixels(const std::string& bytes) {
    SixelImage image;
    size_t i = bytes.find('q', bytes.find("\x1bP")) + 1;
    size_t end = bytes.find("\x1b\\", i);
    // Reads digits from i and stops at the first other character, giving 0 if there are none.
    // Separators are left to the caller, hence the ++i between calls.
    auto number = [&] {
        int n = 0;
        while (i < end && std::isdigit(static_cast<unsigned char>(bytes[i]))) n = n * 10 + (bytes[i++] - '0');
        return n;
    };
    int colour = 0, x = 0, band = 0;
    while (i < end) {
        char c = bytes[i++];
        // The raster attributes: two aspect numbers, passed over, then width and height. They must
        // come before the pixels, because until then the size is 0 and every pixel falls outside.
        if (c == '"') {
            number(), ++i, number(), ++i;
            image.width = number(), ++i, image.height = number();
            image.pixels.assign(static_cast<size_t>(image.width) * image.height, -1);
        } else if (c == '#') {
            colour = number();
            // With parameters the register is defined as well as selected: #1;2;67;0;0 sets
            // register 1 to 67 percent red. The first parameter, the colour system, is skipped, so
            // the values are taken as RGB.
            if (i < end && bytes[i] == ';') {
                ++i, number(), ++i;
                int r = number();
                ++i;
                int g = number();
                ++i;
                image.palette[colour] = {r, g, number()};
            }
        } else if (c == '$') {
            // Back to the left edge of the same band, where another colour can fill in its pixels.
            x = 0;
        } else if (c == '-') {
            x = 0, band += 6;
        } else if (c == '!' || (c >= '?' && c <= '~')) {
            // A character less '?' is a mask of six rows, lowest bit on top: 'B' is 3, the upper
            // two. "!5~" sets all six rows in five columns.
            int count = 1;
            if (c == '!') count = number(), c = bytes[i++];
            for (int k = 0; k < count; ++k, ++x)
                for (int r = 0; r < 6; ++r)
                    if ((c - '?') & (1 << r) && x < image.width && band + r < image.height)
                        image.pixels[static_cast<size_t>(band + r) * image.width + x] = colour;
        }
    }
    return image;
}

TEST(GraphicsPresenter, SixelsCarryTheFrameInItsOwnPaletteAboveTheLastRow) {
    auto d = halves_display();
    d->dac[1][0] = 42;  // 67 percent
    for (int x = 0; x < 8; ++x) d->frame[199 * 320 + x] = 15;
    GraphicsCaps caps;
    caps.sixel = true;
    caps.cell_width_px = 10;
    caps.cell_height_px = 20;
    std::string bytes = terminal::render_graphics(*d, 1, 1, 80, 25, caps);
    EXPECT_TRUE(sends_only_its_own_controls(bytes));
    // Placed at the top left of its 64 by 24 cells.
    size_t start = bytes.find("\x1bP");
    ASSERT_NE(start, std::string::npos);
    // The picture begins 8 cells in, so its cursor address is column 9. It has to come before the
    // image, which is drawn from the cursor.
    EXPECT_NE(bytes.substr(0, start).rfind("\x1b[1;9H"), std::string::npos);
    SixelImage image = decode_sixels(bytes);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(image.palette.size(), 3u);  // only the colours the frame uses
    EXPECT_EQ(image.palette[1], (std::array{67, 0, 0}));
    EXPECT_EQ(image.palette[2], (std::array{0, 0, 100}));
    EXPECT_EQ(image.palette[15], (std::array{100, 100, 100}));
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Columns are doubled and rows stretched by 2.4. Row 478 falls on frame row 199 (478 *
            // 200 / 480 = 199.2) and row 477 still on 198, so the 8 white pixels cover x below 16
            // in the last two rows.
            int expected = y >= 478 && x < 16 ? 15 : x < 320 ? 1 : 2;
            // Every wrong pixel is counted but only three are reported, as a bad image could have
            // 307200 of them.
            if (image.at(x, y) != expected && ++wrong <= 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);

    // Without the cell size: small enough for any usual font.
    caps.cell_width_px = caps.cell_height_px = 0;
    // The picture still takes 64 by 24 cells, so 320 by 240 comes to 5 by 10 pixels a cell.
    image = decode_sixels(terminal::render_graphics(*d, 1, 1, 80, 25, caps));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    EXPECT_EQ(image.at(0, 0), 1);
    EXPECT_EQ(image.at(319, 239), 2);
}

}  // namespace

namespace {

// Symbols are chosen once for a frame and kept over repaints: the colours
// must still follow the colour table at every step, and a changed frame
// must be chosen anew.
TEST(GraphicsPresenter, EveryRepaintOfAFadeShowsThePresentColours) {
    auto d = halves_display();
    GraphicsCaps caps;
    caps.colours = terminal::ColourMode::TrueColour;
    for (int step = 1; step <= 20; ++step) {
        d->dac[1][0] = static_cast<uint8_t>(step * 3);
        // A new screen for each step, so no cell can pass on what an earlier step drew.
        Screen screen(80, 25);
        screen.feed(terminal::render_graphics(*d, 1, 1, 80, 25, caps));
        // The same widening to eight bits as the presenter's: at step 20 the value 60 gives 240 +
        // 3 = 243.
        uint32_t red = (step * 3) << 2 | (step * 3) >> 4;
        ASSERT_EQ(screen.shown_rgb(10, 12), red << 16) << "step " << step;
        ASSERT_EQ(screen.shown_rgb(70, 12), 0x0000FFu) << "step " << step;
    }
    // Only the frame changes here, the colour table stays. Column 10 was red at every step, so
    // blue there proves that the symbols were chosen again.
    std::memset(d->frame, 2, sizeof d->frame);
    Screen screen(80, 25);
    screen.feed(terminal::render_graphics(*d, 1, 1, 80, 25, caps));
    EXPECT_EQ(screen.shown_rgb(10, 12), 0x0000FFu);
}

}  // namespace
