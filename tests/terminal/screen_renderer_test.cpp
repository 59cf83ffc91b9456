// SPDX-License-Identifier: GPL-2.0-or-later
// The diffing renderer, its bytes played into libvterm, a real terminal
// emulator, and the screen it shows compared with the frame.
#include "hosts/terminal/screen_renderer.h"

#include "pc/code_page_437.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <set>
#include <string>

namespace {

using terminal::Capabilities;
using terminal::ColourMode;
using terminal::Frame;
using terminal::ScreenRenderer;

// Runs ScreenRenderer against a libvterm screen, and in other tests against the exact bytes
// expected. A renderer is configured first; its render() then returns only what differs from the
// frame it last sent, so a test that checks the screen has to feed the outputs to the same
// VirtualTerminal in order. The helper shows() then compares glyphs, colours and cursor under the
// same Capabilities the renderer was given. Random frames come from a generator with a fixed seed,
// so a failure repeats on the next run.
class VirtualTerminal {
public:
    // libvterm takes rows before columns. The callbacks are registered before the reset so that
    // properties the reset reports already reach on_property.
    VirtualTerminal(int columns, int rows) {
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &VirtualTerminal::on_property;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~VirtualTerminal() { vterm_free(vt_); }
    // A copy would free the same VTerm twice, and libvterm would still hold the address of the
    // first object for its callbacks.
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // The position must lie on the screen, counted from 0; libvterm's result is not checked, and
    // outside the screen the cell would not be filled in.
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
        return cell;
    }
    char32_t glyph(int row, int column) const {
        // libvterm holds 0 in a cell that was erased or not written. Reading it as a space makes
        // erased blanks and written blanks compare equal.
        uint32_t c = cell(row, column).chars[0];
        return c == 0 ? U' ' : c;
    }
    // The colour is taken by value because libvterm converts it in place; the caller's copy keeps
    // its original type.
    uint32_t rgb(VTermColor colour) const {
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return static_cast<uint32_t>(colour.rgb.red) << 16 | colour.rgb.green << 8 | colour.rgb.blue;
    }
    VTermPos cursor() const {
        VTermPos position;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
        return position;
    }
    // Kept up to date by on_property, since the cell and cursor queries do not tell whether the
    // cursor is shown.
    bool cursor_visible = true;

private:
    // Static because libvterm calls it through a plain C function pointer; self is the this
    // pointer given at registration.
    static int on_property(VTermProp property, VTermValue* value, void* self) {
        if (property == VTERM_PROP_CURSORVISIBLE) static_cast<VirtualTerminal*>(self)->cursor_visible = value->boolean;
        return 1;
    }
    VTerm* vt_;
    VTermScreen* screen_;
    // libvterm keeps a pointer to this struct, so it has to live as long as the terminal. The
    // braces leave the callbacks that are not used null.
    VTermScreenCallbacks callbacks_{};
};

constexpr ColourMode ANSI = ColourMode::Ansi16;
constexpr ColourMode PALETTE = ColourMode::Palette256;
constexpr ColourMode RGB = ColourMode::TrueColour;

// VGA has blue in bit 0 and red in bit 2, ANSI the other way round, so the two bits swap: VGA 1
// (blue) is ANSI 4, VGA 6 (brown) is ANSI 3.
constexpr int ANSI_OF_VGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// These codes have no visible glyph, so their foreground colour makes no difference on the screen.
bool is_blank(uint8_t c) { return c == 0 || c == ' ' || c == 0xFF; }

// The colour libvterm holds, as the VGA colour it must stand for.
bool colour_matches(const VirtualTerminal& vt, VTermColor colour, int vga, const Capabilities& options) {
    if (options.colours == ColourMode::TrueColour) return vt.rgb(colour) == terminal::vga_rgb(vga);
    // In the indexed modes a colour sent as RGB is a failure, and it must be caught before the
    // index is read from the union.
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return false;
    if (options.colours == ColourMode::Palette256)
        return colour.indexed.idx == terminal::palette_256_entry(terminal::vga_rgb(vga));
    // Bright colours are the entries 8 to 15: VGA 14 gives ANSI_OF_VGA[6] = 3, plus 8 is 11.
    return colour.indexed.idx == ANSI_OF_VGA[vga & 7] + (vga >= 8 ? 8 : 0);
}

// The DEC special graphics letters as libvterm shows them.
char32_t dec_graphic(char letter) {
    switch (letter) {
    case '`': return U'◆';
    case 'a': return U'▒';
    case 'f': return U'°';
    case 'g': return U'±';
    case 'j': return U'┘';
    case 'k': return U'┐';
    case 'l': return U'┌';
    case 'm': return U'└';
    case 'n': return U'┼';
    case 'q': return U'─';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'v': return U'┴';
    case 'w': return U'┬';
    case 'x': return U'│';
    case 'y': return U'≤';
    case 'z': return U'≥';
    case '{': return U'π';
    case '}': return U'£';
    case '~': return U'·';
    default: return static_cast<char32_t>(letter);
    }
}

// The alternate character sets of xterm (ESC ( 0) and of the VT100 family
// (SO and SI, G1 designated first), each with acsc mapping the letters to
// themselves.
terminal::LineGraphics line_graphics(bool shift_out) {
    terminal::LineGraphics graphics;
    graphics.start = shift_out ? "\x0e" : "\x1b(0";
    graphics.end = shift_out ? "\x0f" : "\x1b(B";
    // SO only switches to G1, so the line drawing set has to be designated there beforehand. ESC (
    // 0 designates and selects in one step and needs no preparation.
    graphics.enable = shift_out ? "\x1b)0" : "";
    for (char letter : std::string_view("`afgjklmnopqrstuvwxyz{|}~")) graphics.sent_for[letter] = letter;
    return graphics;
}

// Works on its own copy, so it can be used inside the braces of a table of setups.
Capabilities with_line_graphics(Capabilities caps, bool shift_out) {
    caps.line_graphics = line_graphics(shift_out);
    return caps;
}

// Without UTF-8 the expectation itself comes from glyph_for, so the comparison proves that the
// chosen glyph arrives in the right cell and character set, not that the choice is a good one. The
// choice of ASCII lookalikes has its own test below.
char32_t expected_glyph(uint8_t character, const Capabilities& options) {
    if (is_blank(character)) return U' ';
    if (options.utf8) return pc::cp437_glyph(character);
    terminal::Glyph glyph = terminal::glyph_for(character, options);
    return glyph.alternate ? dec_graphic(glyph.bytes[0]) : static_cast<char32_t>(glyph.bytes[0]);
}

// Every cell of the screen, at (left, top), against the frame; the first
// difference is reported.
::testing::AssertionResult shows(const VirtualTerminal& vt, const Frame& frame, const Capabilities& options,
                                 int left = 1, int top = 1) {
    for (int r = 0; r < pc::TEXT_ROWS; ++r)
        for (int c = 0; c < pc::TEXT_COLUMNS; ++c) {
            const pc::Cell& want = frame.cells[r][c];
            // left and top count from 1, libvterm's cells from 0: with left 11 the frame's column
            // 0 is cell column 10.
            int row = top - 1 + r, column = left - 1 + c;
            char32_t expected = expected_glyph(want.character, options);
            VTermScreenCell got = vt.cell(row, column);
            // The background mask leaves out the blink bit, and a blank's foreground is not
            // compared. Bold and blink must be off, since bright colours are to be sent as colours
            // and not through attributes.
            bool ok = vt.glyph(row, column) == expected &&
                      colour_matches(vt, got.bg, (want.attribute >> 4) & 7, options) &&
                      (is_blank(want.character) || colour_matches(vt, got.fg, want.attribute & 0x0F, options)) &&
                      !got.attrs.bold && !got.attrs.blink;
            if (!ok)
                return ::testing::AssertionFailure()
                       << "cell column " << c + 1 << " row " << r + 1 << ": character 0x" << std::hex
                       << int(want.character) << " attribute 0x" << int(want.attribute) << ", terminal shows U+"
                       << uint32_t(vt.glyph(row, column));
        }
    // The position counts only while the cursor is shown; a hidden cursor may be anywhere.
    if (frame.cursor_visible) {
        VTermPos cursor = vt.cursor();
        if (!vt.cursor_visible || cursor.row != top - 1 + frame.cursor_row ||
            cursor.col != left - 1 + frame.cursor_column)
            return ::testing::AssertionFailure() << "cursor at column " << cursor.col + 1 << " row " << cursor.row + 1;
    } else if (vt.cursor_visible) {
        return ::testing::AssertionFailure() << "cursor shown";
    }
    return ::testing::AssertionSuccess();
}

// A linear congruential generator whose 32-bit state wraps around by design. The lowest 8 bits are
// dropped because they repeat after short periods; bound must not be 0.
struct Random {
    uint32_t state;
    uint32_t next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// Characters the launcher's screens are made of, controls and blanks included.
uint8_t some_character(Random& random) {
    // 5 of the 24 entries are blanks, so erasable runs do turn up. The entries are single bytes,
    // so sizeof is also their number.
    static constexpr uint8_t CHARACTERS[] = {' ',  ' ',  ' ',  0x00, 0xFF, 'A',  'z',  '7',  0x1B, 0x07, 0x0A, 0x0D,
                                             0x7F, 0x18, 0x19, 0xC4, 0xCD, 0xBA, 0xC9, 0xDB, 0xB0, 0xFE, 0x10, 0x11};
    return CHARACTERS[random.next(sizeof CHARACTERS)];
}

Frame random_frame(Random& random) {
    Frame frame;
    // Attributes stay below 128, which leaves the blink bit clear. Inside braces the character is
    // drawn before the attribute, so the sequence does not depend on the compiler's order of
    // evaluation.
    for (auto& row : frame.cells)
        for (pc::Cell& cell : row) cell = pc::Cell{some_character(random), static_cast<uint8_t>(random.next(128))};
    return frame;
}

// Small edits of the kinds the launcher makes: a cell, a run of one
// character (frame lines, curtains), a row of text, the cursor.
void change_some(Frame& frame, Random& random) {
    int edits = 1 + static_cast<int>(random.next(6));
    for (int e = 0; e < edits; ++e) {
        int row = static_cast<int>(random.next(pc::TEXT_ROWS)),
            column = static_cast<int>(random.next(pc::TEXT_COLUMNS));
        uint8_t attribute = static_cast<uint8_t>(random.next(128));
        switch (random.next(4)) {
        case 0: frame.cells[row][column] = pc::Cell{some_character(random), attribute}; break;
        case 1: {
            pc::Cell run{some_character(random), attribute};
            // The run ends at the last column at the latest: from column 79 next(1) is 0 and the
            // length is 1.
            int length = 1 + static_cast<int>(random.next(pc::TEXT_COLUMNS - column));
            for (int c = column; c < column + length; ++c) frame.cells[row][c] = run;
            break;
        }
        case 2:
            for (pc::Cell& cell : frame.cells[row]) cell = pc::Cell{some_character(random), attribute};
            break;
        // The position changes even when the cursor ends up hidden, so a later edit may leave it
        // hidden at a new place.
        default:
            frame.cursor_column = column;
            frame.cursor_row = row;
            frame.cursor_visible = random.next(2) == 0;
            break;
        }
    }
}

TEST(ScreenRenderer, EveryFrameAndEveryChangeShowsExactly) {
    struct Setup {
        Capabilities options;
        int columns, rows;
        int left = 1, top = 1;
    };
    // The sizes vary where the frame meets the terminal's edges. At 80 by 25 it fills the screen;
    // in 90 by 26 at (11, 2) it ends exactly at the right and bottom edges, as 11 + 79 = 90 and 2
    // + 24 = 26; in 100 by 30 at (11, 3) there is room on each side.
    const Setup setups[] = {
        {{ANSI, true, false, false}, 80, 25},
        {{RGB, true, false, false}, 80, 25},
        {{RGB, true, true, true}, 80, 25},
        {{ANSI, true, true, false}, 100, 30},
        {{ANSI, false, false, true}, 80, 25},
        {{RGB, false, true, true}, 132, 43},
        {{ANSI, true, true, true}, 100, 30, 11, 3},
        {{ANSI, true, true, true}, 90, 26, 11, 2},
        {{PALETTE, true, true, true}, 80, 25},
        {{PALETTE, false, false, false}, 100, 30, 11, 3},
        // Without UTF-8: the lines in the terminal's alternate character set.
        {with_line_graphics({ANSI, false, true, true}, false), 80, 25},
        {with_line_graphics({RGB, false, false, true}, true), 100, 30, 11, 3},
    };
    for (const Setup& setup : setups) {
        SCOPED_TRACE("colour mode " + std::to_string(static_cast<int>(setup.options.colours)) + ", utf8 " +
                     std::to_string(setup.options.utf8) + ", ech " + std::to_string(setup.options.erase_characters) +
                     ", rep " + std::to_string(setup.options.repeat_character) + ", " + std::to_string(setup.columns) +
                     " columns, at " + std::to_string(setup.left) + "," + std::to_string(setup.top));
        VirtualTerminal vt(setup.columns, setup.rows);
        // Leaves text and a bold, coloured pen behind. If the first render did not reset both, the
        // comparison would find the leftover glyphs or the bold attribute.
        vt.feed("\x1b[31;44;1mleft over by the shell");
        ScreenRenderer renderer;
        renderer.configure(setup.options, setup.left, setup.top, setup.columns);
        // Seeded anew for each setup, so they all draw the same frames and differ only in how
        // these are sent.
        Random random{7};
        Frame frame = random_frame(random);
        vt.feed(renderer.render(frame));
        ASSERT_TRUE(shows(vt, frame, setup.options, setup.left, setup.top));
        // Each round builds on the renderer's memory of the one before. A wrong assumption about
        // pen, cursor or contents therefore shows in that round or a later one, and the bytes of
        // the failing round are printed.
        for (int round = 0; round < 200; ++round) {
            change_some(frame, random);
            std::string out = renderer.render(frame);
            vt.feed(out);
            ASSERT_TRUE(shows(vt, frame, setup.options, setup.left, setup.top))
                << "after change " << round << ": " << testing::PrintToString(out);
        }
    }
}

TEST(ScreenRenderer, NothingChangedSendsNothing) {
    ScreenRenderer renderer;
    renderer.configure({RGB, true, true, true}, 1, 1, 80);
    Random random{3};
    Frame frame = random_frame(random);
    frame.cursor_visible = true;
    EXPECT_FALSE(renderer.render(frame).empty());
    EXPECT_EQ(renderer.render(frame), "");
    // The status line written again with the same text is the same frame.
    for (int c = 0; c < 80; ++c) frame.cells[24][c] = pc::Cell{static_cast<uint8_t>('a' + c % 26), 0x1F};
    EXPECT_FALSE(renderer.render(frame).empty());
    EXPECT_EQ(renderer.render(frame), "");
    // A blank is a blank whatever its foreground.
    frame.cells[3][3] = pc::Cell{' ', 0x10};
    // The result is dropped; the call only makes the renderer remember the blank with attribute
    // 0x10.
    renderer.render(frame);
    // Both cells are blanks on background 1; only the code and the foreground differ, and neither
    // can be seen.
    frame.cells[3][3] = pc::Cell{0x00, 0x1E};
    EXPECT_EQ(renderer.render(frame), "");
}

TEST(ScreenRenderer, OneChangedCellCostsOnlyItsMoveColoursAndGlyph) {
    ScreenRenderer renderer;
    renderer.configure({ANSI, true, false, false}, 1, 1, 80);
    Frame frame;
    for (auto& row : frame.cells)
        for (pc::Cell& cell : row) cell = pc::Cell{' ', 0x17};
    renderer.render(frame);
    frame.cells[12][40] = pc::Cell{'X', 0x1E};
    // Row 12 and column 40 become 13;41. The blue background is still set from the blank screen,
    // so only the foreground changes.
    EXPECT_EQ(renderer.render(frame), "\x1b[13;41H\x1b[93mX");
    frame.cells[12][42] = pc::Cell{'Y', 0x1E};
    // After the X the cursor stands on column 41. One space, on the same background, takes it to
    // column 42, which is shorter than an escape sequence, and Y needs no new colour.
    EXPECT_EQ(renderer.render(frame), " Y");  // rewriting the blank between is cheapest
}

// tmux repeats only ASCII: a repeated line of box drawing would vanish there.
TEST(ScreenRenderer, OnlyAsciiRunsAreRepeated) {
    ScreenRenderer renderer;
    renderer.configure({ANSI, true, false, true}, 1, 1, 80);
    Frame frame;
    // Gets the full redraw out of the way, so that the next output holds only the two lines.
    renderer.render(frame);
    for (int c = 10; c < 30; ++c) frame.cells[2][c] = pc::Cell{0xC4, 0x07};  // ─
    for (int c = 10; c < 30; ++c) frame.cells[3][c] = pc::Cell{'=', 0x07};
    std::string line;
    for (int c = 0; c < 20; ++c) line += "\u2500";
    // The box line is spelled out 20 times. The other is one = and a repeat count of 19, which
    // also makes 20 cells, and it needs no colour of its own because the pen is unchanged.
    EXPECT_EQ(renderer.render(frame), "\x1b[3;11H\x1b[37m" + line + "\x1b[4;11H=\x1b[19b");
}

TEST(ScreenRenderer, ControlBytesFromDataNeverReachTheTerminal) {
    Frame frame;
    // 2000 cells hold each of the 256 codes at least seven times, in step with the cell number.
    for (int i = 0; i < pc::TEXT_ROWS * pc::TEXT_COLUMNS; ++i)
        frame.cells[i / 80][i % 80] = pc::Cell{static_cast<uint8_t>(i % 256), 0x07};
    for (bool utf8 : {true, false}) {
        ScreenRenderer renderer;
        Capabilities options;
        options.colours = ANSI;
        options.utf8 = utf8;
        renderer.configure(options, 1, 1, 80);
        std::string out = renderer.render(frame);
        // Outside the renderer's own CSI sequences, only CR and LF are controls.
        for (size_t i = 0; i < out.size(); ++i) {
            // Unsigned, so that the bytes of UTF-8 sequences count as 0x80 and above instead of as
            // negative values.
            uint8_t byte = static_cast<uint8_t>(out[i]);
            if (byte == 0x1B) {
                ASSERT_EQ(out[i + 1], '[') << "at " << i;
                // Skips ESC and the bracket, then the parameters up to the final byte, 0x40 to
                // 0x7E; the outer loop's increment passes that one.
                i += 2;
                while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) ++i;
                continue;
            }
            EXPECT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n')
                << "control 0x" << std::hex << int(byte) << " at " << i;
            EXPECT_NE(byte, 0x7F);
        }
        VirtualTerminal vt(80, 25);
        vt.feed(out);
        // The bytes must also show the right glyphs: dropping the control codes would pass the
        // scan above but fail here.
        EXPECT_TRUE(shows(vt, frame, options));
        if (utf8) {
            // Row 0 holds code 0x1B in column 0x1B, where the escape code has to appear as its
            // arrow glyph.
            EXPECT_EQ(vt.glyph(0, 0x1B), U'←');
        }
    }
}

TEST(ScreenRenderer, CodePage437RoundTripsAndFallsBackToAscii) {
    std::set<char32_t> glyphs;
    // Code 0 is left out, so 255 codes remain to be distinct.
    for (int c = 1; c < 256; ++c) {
        char32_t glyph = pc::cp437_glyph(static_cast<uint8_t>(c));
        // No glyph may be a C0 control, DEL or a C1 control, as a terminal could act on those.
        EXPECT_TRUE(glyph >= 0x20 && glyph != 0x7F && !(glyph >= 0x80 && glyph < 0xA0)) << c;
        glyphs.insert(glyph);
        EXPECT_EQ(pc::cp437_to_utf8(static_cast<uint8_t>(c)), pc::utf8_of(glyph));
        std::string ascii = terminal::glyph_bytes(static_cast<uint8_t>(c), false);
        // Stops the test on a wrong length, because the next check reads the first byte.
        ASSERT_EQ(ascii.size(), 1u);
        EXPECT_TRUE(ascii[0] >= 0x20 && ascii[0] < 0x7F) << c;
    }
    EXPECT_EQ(glyphs.size(), 255u);  // one glyph per code: the mapping can be read back
    const std::pair<uint8_t, char> LOOKALIKES[] = {{0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xCD, '='}, {0xBA, '|'},
                                                   {0xDB, '#'}, {0xB0, '#'}, {0x18, '^'}, {0x19, 'v'}, {'R', 'R'}};
    for (const auto& [code, ascii] : LOOKALIKES)
        EXPECT_EQ(terminal::glyph_bytes(code, false), std::string(1, ascii)) << int(code);
}

TEST(ScreenRenderer, ColourModes) {
    struct Case {
        ColourMode mode;
        uint8_t attribute;
        const char* colours;
    };
    // The low four bits are the foreground, the next three the background. 0x47 is colour 7 on 4,
    // which in ANSI order is 37 and 41; 0xF1 keeps only 7 of its upper half, so the background is
    // 47.
    const Case cases[] = {
        {ANSI, 0x1E, "\x1b[93;44m"},  // yellow on blue: bright as 90-97, never bold
        {ANSI, 0x47, "\x1b[37;41m"},
        {ANSI, 0x06, "\x1b[33;40m"},
        {ANSI, 0x0F, "\x1b[97;40m"},
        {ANSI, 0xF1, "\x1b[34;47m"},  // the blink bit is not shown
        {PALETTE, 0x1E, "\x1b[38;5;227;48;5;19m"},
        {PALETTE, 0x07, "\x1b[38;5;248;48;5;16m"},
        {RGB, 0x06, "\x1b[38;2;170;85;0;48;2;0;0;0m"},  // brown is 0xAA5500
        {RGB, 0x1E, "\x1b[38;2;255;255;85;48;2;0;0;170m"},
        {RGB, 0x08, "\x1b[38;2;85;85;85;48;2;0;0;0m"},
    };
    for (const Case& c : cases) {
        ScreenRenderer renderer;
        renderer.configure({c.mode, true, false, false}, 1, 1, 80);
        Frame frame;
        for (auto& row : frame.cells)
            for (pc::Cell& cell : row) cell = pc::Cell{'x', c.attribute};
        std::string out = renderer.render(frame);
        // A first render resets the pen, goes home and clears before it sets the first cell's
        // colours. Only this start is compared, since the glyphs follow it.
        std::string start = std::string("\x1b[0m\x1b[H\x1b[2J") + c.colours;
        EXPECT_EQ(out.substr(0, start.size()), start) << int(c.attribute);
    }
}

TEST(ScreenRenderer, PointerInvertsItsCellsColoursOnly) {
    pc::Display display;
    for (auto& row : display.text)
        for (pc::Cell& cell : row) cell = pc::Cell{'a', 0x1E};
    // The pointer is given in pixels of 8 by 8 per cell, so (16, 8) is column 2, row 1. While it
    // is hidden the cell must stay as it is.
    Frame hidden = terminal::compose_frame(display, false, 16, 8);
    EXPECT_EQ(hidden.cells[1][2], (pc::Cell{'a', 0x1E}));
    // The last pixel of the same cell, so the division has to round down.
    Frame shown = terminal::compose_frame(display, true, 16 + 7, 8 + 7);
    EXPECT_EQ(shown.cells[1][2], (pc::Cell{'a', 0x61}));  // (0x1E & 0x77) ^ 0x77
    EXPECT_EQ(shown.cells[1][3], (pc::Cell{'a', 0x1E}));
    // The bottom right pixel falls into the last cell: 639 / 8 is 79 and 199 / 8 is 24.
    EXPECT_EQ(terminal::compose_frame(display, true, 639, 199).cells[24][79].attribute, 0x61);
}

TEST(ScreenRenderer, AfterAnotherProgramOnlyChangesAreSent) {
    ScreenRenderer renderer;
    renderer.configure({ANSI, true, false, false}, 1, 1, 80);
    Frame frame;
    for (auto& row : frame.cells)
        for (pc::Cell& cell : row) cell = pc::Cell{' ', 0x07};
    renderer.render(frame);
    // Tells the renderer what the screen holds without sending anything; what it believed about
    // pen and cursor no longer counts.
    renderer.assume_shown(frame);
    frame.cells[5][0] = pc::Cell{'P', 0x07};
    // Position and colours are unknown, so both are set from scratch.
    EXPECT_EQ(renderer.render(frame), "\x1b[6H\x1b[0;37;40mP\x1b[?25l");
}

// Each VGA colour's 256-colour entry lies within a few levels of it; none is
// one of the 16 theme colours.
TEST(ScreenRenderer, VgaColoursMapToTheNearest256ColourEntries) {
    // Blue 170 is nearest to the colour cube's level 175, the third step, so VGA 1 is 16 + 3 = 19.
    // The two greys, 248 and 240, come from the grey ramp, whose values 168 and 88 lie closer to
    // 170 and 85 than the cube's.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int vga = 0; vga < 16; ++vga)
        EXPECT_EQ(terminal::palette_256_entry(terminal::vga_rgb(vga)), expected[vga]) << "VGA colour " << vga;
}

// The screen left to the shell: light grey on black, and blanks on black, in
// the terminal's default colours; every other cell as it was.
TEST(ScreenRenderer, PlainCellsOfTheLastScreenTakeTheTerminalsDefaultColours) {
    for (ColourMode mode : {ANSI, PALETTE, RGB}) {
        SCOPED_TRACE(static_cast<int>(mode));
        VirtualTerminal vt(80, 25);
        ScreenRenderer renderer;
        Capabilities options;
        options.colours = mode;
        options.erase_characters = options.repeat_character = true;
        renderer.configure(options, 1, 1, 80);
        Frame frame;
        for (auto& row : frame.cells)
            for (pc::Cell& cell : row) cell = pc::Cell{' ', 0x0E};  // blank on black, yellow pen
        for (int c = 0; c < 20; ++c) frame.cells[0][c] = pc::Cell{'g', 0x07};
        frame.cells[1][0] = pc::Cell{'y', 0x0E};
        // This cell and the one before it are the exceptions: one has a coloured background, the
        // other a coloured glyph on black.
        frame.cells[1][1] = pc::Cell{'b', 0x17};
        frame.cursor_row = 2;
        frame.cursor_visible = true;
        vt.feed(renderer.render(frame));
        ASSERT_TRUE(shows(vt, frame, options));
        // Changes how the next render treats plain cells, so the same unchanged frame now produces
        // output.
        renderer.show_plain_in_default_colours();
        vt.feed(renderer.render(frame));
        // The pairs are column first, while cell() takes the row first. They cover both ends of
        // the grey text, the blanks beside it and after the coloured cells, the cursor's cell and
        // the last corner.
        for (auto [column, row] : {std::pair{0, 0}, {19, 0}, {40, 0}, {2, 1}, {0, 2}, {79, 24}}) {
            VTermScreenCell cell = vt.cell(row, column);
            EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << column << "," << row;
            // Only the letters are checked for a default foreground; on a blank it cannot be seen.
            if (row == 0 && column < 20) {
                EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) << column;
            }
        }
        for (int column : {0, 1}) {
            VTermScreenCell cell = vt.cell(1, column);
            // Both colours have to stay explicit, even the black behind the yellow letter: a cell
            // keeps its colours as a pair.
            EXPECT_FALSE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << column;
        }
        EXPECT_TRUE(colour_matches(vt, vt.cell(1, 0).fg, 14, options));
        EXPECT_TRUE(colour_matches(vt, vt.cell(1, 1).bg, 1, options));
        // The renderer remembers the switch to default colours, so it is not sent a second time.
        EXPECT_EQ(renderer.render(frame), "");
    }
}

}  // namespace
