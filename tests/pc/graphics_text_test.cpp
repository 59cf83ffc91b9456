// SPDX-License-Identifier: GPL-2.0-or-later
// Graphics-mode character output: console fonts read into code page 437
// order, glyphs drawn into their cell, and text kept when there is no font.
#include "console/console.h"
#include "hosts/headless/headless_host.h"
#include "pc/graphics_font.h"
#include "pc/pc.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <future>

namespace {

constexpr std::array<uint8_t, 8> GLYPH_ONE = {0x18, 0x3C, 0x66, 0x7E, 0x66, 0x66, 0x66, 0x00};
constexpr std::array<uint8_t, 8> GLYPH_TWO = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};

std::string glyph_bytes(const std::array<uint8_t, 8>& g) { return std::string(g.begin(), g.end()); }

std::string u32(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// Two glyphs; with a table, the first is 'A' and the second the full block
// (U+2588) and, after a sequence separator, a combination that must not count.
std::string psf2_font(int height, bool table) {
    std::string f = "\x72\xB5\x4A\x86";
    f += u32(0) + u32(32) + u32(table ? 1 : 0) + u32(2) + u32(8) + u32(height) + u32(8);
    for (int i = 0; i < height / 8; ++i) f += glyph_bytes(GLYPH_ONE) + glyph_bytes(GLYPH_TWO);
    if (table)
        f += "A\xFF\xE2\x96\x88\xFE"
             "B\xCC\x81\xFF";
    return f;
}

// 256 glyphs in code order, the second row of each its own code; a PSF 1
// table, when present, swaps 'A' and 'B'.
std::string psf1_font(bool table) {
    std::string f = {'\x36', '\x04', static_cast<char>(table ? 0x02 : 0x00), '\x08'};
    for (int c = 0; c < 256; ++c) f += std::string{0, static_cast<char>(c), 0, 0, 0, 0, 0, 0};
    if (table)
        for (int c = 0; c < 256; ++c) {
            uint16_t u = c == 'A' ? 'B' : c == 'B' ? 'A' : c;
            f += std::string{static_cast<char>(u), static_cast<char>(u >> 8), '\xFF', '\xFF'};
        }
    return f;
}

std::array<uint8_t, 8> glyph_of(const pc::GraphicsFont& font, uint8_t c) {
    std::array<uint8_t, 8> g;
    std::copy_n(font.glyphs[c], 8, g.begin());
    return g;
}

void write_gzip(const std::string& path, const std::string& bytes) {
    gzFile out = gzopen(path.c_str(), "wb");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
}

TEST(ConsoleFont, Psf2GlyphsGoWhereTheirUnicodeTableSays) {
    TempDir dir;
    write_file(dir.file("a.psf"), psf2_font(8, true));
    pc::GraphicsFont font;
    int covered = 0;
    ASSERT_TRUE(pc::read_psf_font(dir.file("a.psf"), font, covered));
    EXPECT_EQ(covered, 2);
    EXPECT_EQ(glyph_of(font, 'A'), GLYPH_ONE);
    EXPECT_EQ(glyph_of(font, 0xDB), GLYPH_TWO);
    EXPECT_EQ(glyph_of(font, 'B'), (std::array<uint8_t, 8>{}));
}

TEST(ConsoleFont, Psf1WithoutTableIsInCodeOrderAndGzipIsRead) {
    TempDir dir;
    write_gzip(dir.file("plain8.psf.gz"), psf1_font(false));
    write_gzip(dir.file("table8.psf.gz"), psf1_font(true));
    pc::GraphicsFont font;
    int covered = 0;
    ASSERT_TRUE(pc::read_psf_font(dir.file("plain8.psf.gz"), font, covered));
    EXPECT_EQ(covered, 256);
    EXPECT_EQ(font.glyphs[uint8_t{'A'}][1], 'A');
    EXPECT_EQ(font.glyphs[0xDB][1], 0xDB);
    ASSERT_TRUE(pc::read_psf_font(dir.file("table8.psf.gz"), font, covered));
    EXPECT_EQ(font.glyphs[uint8_t{'A'}][1], 'B');
    EXPECT_EQ(font.glyphs[uint8_t{'B'}][1], 'A');
}

TEST(ConsoleFont, RefusesWhatIsNoEightByEightFont) {
    TempDir dir;
    write_file(dir.file("tall.psf"), psf2_font(16, false));
    write_file(dir.file("short.psf"), psf2_font(8, false).substr(0, 40));
    write_file(dir.file("text.psf"), "not a font at all, just some words");
    for (const char* name : {"tall.psf", "short.psf", "text.psf", "missing.psf"}) {
        pc::GraphicsFont font;
        int covered = 0;
        EXPECT_FALSE(pc::read_psf_font(dir.file(name), font, covered)) << name;
    }
}

TEST(ConsoleFont, TheInstalledFontCoversThePromptAndTheBlocks) {
    ASSERT_TRUE(pc::load_graphics_font(pc::FONT_DIRECTORY)) << "console-setup-linux is needed";
    const pc::GraphicsFont& font = pc::graphics_font();
    for (char c : std::string("PressAKey.")) EXPECT_NE(glyph_of(font, c), (std::array<uint8_t, 8>{})) << c;
    EXPECT_EQ(glyph_of(font, 0xDB), (std::array<uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(glyph_of(font, ' '), (std::array<uint8_t, 8>{}));
}

class GraphicsText : public ::testing::Test {
protected:
    void SetUp() override {
        pc::install_host(&host);
        pc::set_video_mode(pc::VIDEO_MODE_GRAPHICS);
        std::fill(std::begin(pc::display().frame), std::end(pc::display().frame), 0x55);
    }
    void TearDown() override {
        pc::load_graphics_font(pc::FONT_DIRECTORY);
        pc::set_video_mode(pc::VIDEO_MODE_TEXT);
    }
    // Pixels of the frame that are not `fill`, outside the cell (column, row).
    int changed_outside(int column, int row, uint8_t fill) {
        int changed = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                bool in_cell = x / 8 == column && y / 8 == row;
                if (!in_cell && pc::display().frame[y * 320 + x] != fill) ++changed;
            }
        return changed;
    }
    headless::HeadlessHost host{headless::Script()};
};

TEST_F(GraphicsText, GlyphFillsItsWholeCellAndNothingElse) {
    ASSERT_TRUE(pc::load_graphics_font(pc::FONT_DIRECTORY));
    goto_cell(40, 25);  // the last cell of the 40 by 25 grid
    stdout_printf("%s", "\xDB");
    for (int y = 192; y < 200; ++y)
        for (int x = 312; x < 320; ++x) ASSERT_EQ(pc::display().frame[y * 320 + x], 15) << x << "," << y;
    EXPECT_EQ(changed_outside(39, 24, 0x55), 0);
    goto_cell(1, 1);
    stdout_printf(" ");  // a blank glyph clears its cell to colour 0
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(pc::display().frame[y * 320 + x], 0);
    EXPECT_EQ(pc::display().text[24][39], (pc::Cell{0xDB, 15}));
}

// The best font found where it is known to be is taken without opening the
// other two hundred files: here one of those is a FIFO that no one writes,
// in which a scan would wait.
TEST_F(GraphicsText, TheKnownBestFontIsTakenWithoutAScan) {
    TempDir fonts;
    std::string known = std::string(pc::FONT_DIRECTORY) + "/Uni2-VGA8.psf.gz";
    ASSERT_TRUE(std::filesystem::exists(known)) << "console-setup-linux is needed";
    std::filesystem::copy_file(known, fonts.file("Uni2-VGA8.psf.gz"));
    std::string fifo = fonts.file("Aaa-VGA8.psf.gz");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [&] { return pc::load_graphics_font(fonts.path()); });
    bool in_time = loading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!in_time) close(open(fifo.c_str(), O_WRONLY));  // lets the scan go on, so that the test ends
    EXPECT_TRUE(in_time) << "the FIFO was opened";
    EXPECT_TRUE(loading.get());
    EXPECT_EQ(pc::graphics_font().path, fonts.file("Uni2-VGA8.psf.gz"));
}

TEST_F(GraphicsText, WithoutAFontTheTextIsKeptInItsCell) {
    TempDir empty;
    EXPECT_FALSE(pc::load_graphics_font(empty.path()));
    goto_cell(12, 24);
    stdout_printf("Press A Key...");
    EXPECT_EQ(changed_outside(-1, -1, 0x55), 0);
    std::string kept;
    for (int c = 11; c < 25; ++c) kept += static_cast<char>(pc::display().text[23][c].character);
    EXPECT_EQ(kept, "Press A Key...");
    EXPECT_EQ(pc::display().text[23][11].attribute, 15);
}

}  // namespace
