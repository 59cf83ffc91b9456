// SPDX-License-Identifier: GPL-2.0-or-later
// Graphics mode on the terminal: the frame through the colour table, drawn
// by libchafa as block symbols, or sent as sixels or a kitty image.
#include "hosts/terminal/graphics_presenter.h"

#include "hosts/terminal/pixel_image.h"
#include "hosts/terminal/screen_renderer.h"
#include "pc/code_page_437.h"
#include "pc/graphics_font.h"

#include <chafa.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace terminal {

namespace {

constexpr int WIDTH = pc::GRAPHICS_WIDTH;
constexpr int HEIGHT = pc::GRAPHICS_HEIGHT;
constexpr int GRID_COLUMNS = WIDTH / 8;  // the 40 by 25 character grid
constexpr int GRID_ROWS = HEIGHT / 8;
// One id for our kitty image: each frame replaces it.
constexpr int KITTY_IMAGE_ID = 4913;
constexpr size_t KITTY_CHUNK = 4096;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// A 6-bit DAC level on the 8-bit scale, 63 becoming 255.
uint8_t eight_bit(uint8_t level) { return static_cast<uint8_t>((level & 0x3F) << 2 | (level & 0x3F) >> 4); }

Rgb dac_colour(const pc::Display& d, uint8_t index) {
    return Rgb{eight_bit(d.dac[index][0]), eight_bit(d.dac[index][1]), eight_bit(d.dac[index][2])};
}

uint32_t packed(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// The nearest of the 16 VGA colours, as its ANSI colour number.
int nearest_ansi(Rgb c) {
    constexpr int ANSI_OF_VGA[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    int best = 0, best_distance = INT_MAX;
    for (int v = 0; v < 16; ++v) {
        uint32_t rgb = vga_rgb(v);
        int dr = c.r - static_cast<int>(rgb >> 16), dg = c.g - static_cast<int>((rgb >> 8) & 0xFF),
            db = c.b - static_cast<int>(rgb & 0xFF);
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) best = v, best_distance = distance;
    }
    return ANSI_OF_VGA[best];
}

void append_number(std::string& out, int number) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// An SGR colour; written by hand, as a fade sends thousands a step.
void append_colour(std::string& out, bool foreground, Rgb c, ColourMode mode) {
    out += "\x1b[";
    if (mode == ColourMode::TrueColour) {
        out += foreground ? "38;2;" : "48;2;";
        append_number(out, c.r), out += ';', append_number(out, c.g), out += ';', append_number(out, c.b);
    } else if (mode == ColourMode::Palette256) {
        out += foreground ? "38;5;" : "48;5;";
        append_number(out, palette_256_entry(packed(c)));
    } else {
        int ansi = nearest_ansi(c);
        append_number(out, (foreground ? (ansi < 8 ? 30 : 90) : (ansi < 8 ? 40 : 100)) + ansi % 8);
    }
    out += 'm';
}

void move_to(std::string& out, int column, int row) {
    char cup[24];
    std::snprintf(cup, sizeof cup, "\x1b[%d;%dH", row, column);
    out += cup;
}

// `count` blank cells in the background colour: spaces, or, where an erase
// takes the background colour, an erase (ECH) and, unless the row ends
// there, a move past it.
void append_blanks(std::string& out, int count, bool more_after, bool erase) {
    if (count < 6 || !erase) {
        out.append(static_cast<size_t>(count), ' ');
        return;
    }
    out += "\x1b[";
    append_number(out, count);
    out += 'X';
    if (!more_after) return;
    out += "\x1b[";
    append_number(out, count);
    out += 'C';
}

// Black outside the picture: the cells blanked in a black background.
void erase_cells(std::string& out, int column, int row, int count, bool erase) {
    if (count <= 0) return;
    move_to(out, column, row);
    out += "\x1b[0;40m";
    append_blanks(out, count, false, erase);
}

void erase_margins(std::string& out, int left, int top, int columns, int rows, const PictureCells& p, bool erase) {
    for (int row = 0; row < rows; ++row) {
        if (row < p.top || row >= p.top + p.rows) {
            erase_cells(out, left, top + row, columns, erase);
        } else {
            erase_cells(out, left, top + row, p.left, erase);
            erase_cells(out, left + p.left + p.columns, top + row, columns - p.left - p.columns, erase);
        }
    }
}

std::vector<uint8_t> frame_rgb(const pc::Display& d) {
    std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 3);
    for (int i = 0; i < WIDTH * HEIGHT; ++i) {
        Rgb c = dac_colour(d, d.frame[i]);
        pixels[i * 3] = c.r, pixels[i * 3 + 1] = c.g, pixels[i * 3 + 2] = c.b;
    }
    return pixels;
}

// The symbol canvas is made once for a geometry, then reused: every fade
// step repaints.
struct CanvasCache {
    ChafaCanvas* canvas = nullptr;
    int columns = 0, rows = 0;
    bool utf8 = false;
} cache;

ChafaCanvas* canvas_for(const PictureCells& p, const Capabilities& caps) {
    if (cache.canvas != nullptr && cache.columns == p.columns && cache.rows == p.rows && cache.utf8 == caps.utf8)
        return cache.canvas;
    if (cache.canvas != nullptr) chafa_canvas_unref(cache.canvas);
    // The picture is small: worker threads would cost more in their start
    // and their wake-ups than they save.
    chafa_set_n_threads(1);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, p.columns, p.rows);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    // Colours are chosen in full; the output maps them to 256 if need be.
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    // Without UTF-8 only spaces in background colours can be sent.
    chafa_symbol_map_add_by_tags(
        symbols, caps.utf8 ? ChafaSymbolTags(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE) : CHAFA_SYMBOL_TAG_SPACE);
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_set_work_factor(config, 0.2f);
    cache = CanvasCache{chafa_canvas_new(config), p.columns, p.rows, caps.utf8};
    chafa_canvas_config_unref(config);
    return cache.canvas;
}

void draw_frame(ChafaCanvas* canvas, const pc::Display& d) {
    std::vector<uint8_t> pixels = frame_rgb(d);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, pixels.data(), WIDTH, HEIGHT, WIDTH * 3);
}

Rgb unpack(gint packed) {
    return Rgb{static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)};
}

int squared_distance(Rgb a, Rgb b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Choosing symbols is libchafa's costly part, and a fade changes only the
// colour table: so symbols are chosen again only when the frame's pixels or
// the geometry change, and every SYMBOL_CHOICE_EVERY repaints; in between
// each cell keeps its symbol and which of its pixels make its foreground,
// and only the colours are taken anew from the colour table.
constexpr int SYMBOL_CHOICE_EVERY = 32;

// How many pixels of one colour table entry a cell has, on its foreground
// or its background side.
struct Share {
    uint8_t index = 0;
    bool foreground = false;
    uint16_t count = 0;
};

struct SymbolCells {
    std::vector<uint8_t> frame;  // the pixels the symbols were chosen for
    int columns = 0, rows = 0;
    int repaints = 0;
    std::vector<gunichar> symbols;      // per cell, row by row
    std::vector<Share> shares;          // cell by cell
    std::vector<uint32_t> first_share;  // per cell, and one past the last
} symbol_cells;

int cell_of_pixel(int x, int y, int columns, int rows) { return (y * rows / HEIGHT) * columns + x * columns / WIDTH; }

// Each cell's pixels as shares of colour table entries, split the way
// libchafa split them between foreground and background: a fade step then
// costs a few sums per cell, not a pass over the frame.
void count_shares(const pc::Display& d, const PictureCells& p, const std::vector<Rgb>& fg, const std::vector<Rgb>& bg) {
    SymbolCells& s = symbol_cells;
    std::vector<std::vector<Share>> per_cell(s.symbols.size());
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            int cell = cell_of_pixel(x, y, p.columns, p.rows);
            uint8_t index = d.frame[y * WIDTH + x];
            Rgb c = dac_colour(d, index);
            bool foreground = squared_distance(c, fg[cell]) < squared_distance(c, bg[cell]);
            std::vector<Share>& shares = per_cell[cell];
            auto same = [&](const Share& share) { return share.index == index && share.foreground == foreground; };
            auto found = std::find_if(shares.begin(), shares.end(), same);
            if (found == shares.end()) found = shares.insert(shares.end(), Share{index, foreground, 0});
            ++found->count;
        }
    s.shares.clear();
    s.first_share.clear();
    for (const std::vector<Share>& shares : per_cell) {
        s.first_share.push_back(static_cast<uint32_t>(s.shares.size()));
        s.shares.insert(s.shares.end(), shares.begin(), shares.end());
    }
    s.first_share.push_back(static_cast<uint32_t>(s.shares.size()));
}

void choose_symbols(const pc::Display& d, const PictureCells& p, const Capabilities& caps) {
    ChafaCanvas* canvas = canvas_for(p, caps);
    draw_frame(canvas, d);
    SymbolCells& s = symbol_cells;
    s.frame.assign(d.frame, d.frame + WIDTH * HEIGHT);
    s.columns = p.columns, s.rows = p.rows, s.repaints = 0;
    s.symbols.resize(static_cast<size_t>(p.columns) * p.rows);
    std::vector<Rgb> fg(s.symbols.size()), bg(s.symbols.size());
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.columns; ++x) {
            size_t cell = static_cast<size_t>(y) * p.columns + x;
            gint f = 0, b = 0;
            chafa_canvas_get_raw_colors_at(canvas, x, y, &f, &b);
            fg[cell] = unpack(std::max(f, 0)), bg[cell] = unpack(std::max(b, 0));
            gunichar symbol = chafa_canvas_get_char_at(canvas, x, y);
            // Only printable symbols go out; the map holds nothing else.
            s.symbols[cell] = symbol >= 0x20 && symbol != 0x7F ? symbol : U' ';
        }
    count_shares(d, p, fg, bg);
}

// The present colours of each cell's foreground and background pixels.
void colour_cells(const pc::Display& d, std::vector<Rgb>& fg, std::vector<Rgb>& bg) {
    const SymbolCells& s = symbol_cells;
    struct Sum {
        int r = 0, g = 0, b = 0, n = 0;
        Rgb mean(const Sum& other) const {
            const Sum& u = n > 0 ? *this : other;
            if (u.n == 0) return {};
            return Rgb{static_cast<uint8_t>(u.r / u.n), static_cast<uint8_t>(u.g / u.n),
                       static_cast<uint8_t>(u.b / u.n)};
        }
    };
    Rgb palette[256];
    for (int e = 0; e < 256; ++e) palette[e] = dac_colour(d, static_cast<uint8_t>(e));
    fg.resize(s.symbols.size());
    bg.resize(s.symbols.size());
    for (size_t cell = 0; cell < s.symbols.size(); ++cell) {
        Sum sums[2];
        for (uint32_t k = s.first_share[cell]; k < s.first_share[cell + 1]; ++k) {
            const Share& share = s.shares[k];
            Rgb c = palette[share.index];
            Sum& sum = sums[share.foreground];
            sum.r += c.r * share.count, sum.g += c.g * share.count, sum.b += c.b * share.count, sum.n += share.count;
        }
        fg[cell] = sums[1].mean(sums[0]);
        bg[cell] = sums[0].mean(sums[1]);
    }
}

// What decides whether two colours are sent alike in a colour mode.
uint32_t colour_key(Rgb c, ColourMode mode) {
    switch (mode) {
    case ColourMode::TrueColour: return packed(c);
    case ColourMode::Palette256: return static_cast<uint32_t>(palette_256_entry(packed(c)));
    case ColourMode::Ansi16: break;
    }
    return static_cast<uint32_t>(nearest_ansi(c));
}

// The cells row by row, each row placed with a cursor move, colours sent
// only when they change.
void append_symbols(std::string& out, const pc::Display& d, int left, int top, const PictureCells& p,
                    const Capabilities& caps) {
    SymbolCells& s = symbol_cells;
    bool fresh = s.columns == p.columns && s.rows == p.rows && s.repaints < SYMBOL_CHOICE_EVERY &&
                 std::equal(s.frame.begin(), s.frame.end(), d.frame) && s.frame.size() == WIDTH * HEIGHT;
    if (!fresh) choose_symbols(d, p, caps);
    ++s.repaints;
    std::vector<Rgb> fg, bg;
    colour_cells(d, fg, bg);
    std::vector<uint32_t> fg_key(fg.size()), bg_key(bg.size());
    for (size_t cell = 0; cell < fg.size(); ++cell)
        fg_key[cell] = colour_key(fg[cell], caps.colours), bg_key[cell] = colour_key(bg[cell], caps.colours);
    for (int y = 0; y < p.rows; ++y) {
        move_to(out, left + p.left, top + p.top + y);
        uint32_t pen_fg = UINT32_MAX, pen_bg = UINT32_MAX;
        size_t row = static_cast<size_t>(y) * p.columns;
        for (int x = 0; x < p.columns;) {
            size_t cell = row + x;
            if (bg_key[cell] != pen_bg) append_colour(out, false, bg[cell], caps.colours), pen_bg = bg_key[cell];
            // A symbol in one colour is a blank, and a run of blanks one erase
            // (the dark picture at a fade's start costs next to nothing).
            int end = x;
            while (end < p.columns && fg_key[row + end] == bg_key[row + end] && bg_key[row + end] == pen_bg) ++end;
            if (end > x) {
                append_blanks(out, end - x, end < p.columns, caps.erase_characters);
                x = end;
                continue;
            }
            if (fg_key[cell] != pen_fg) append_colour(out, true, fg[cell], caps.colours), pen_fg = fg_key[cell];
            out += pc::utf8_of(s.symbols[cell]);
            ++x;
        }
    }
}

// Sixels straight from the frame, placed at the picture's top left cell.
void append_sixels(std::string& out, const pc::Display& d, int left, int top, const PictureCells& p, int width,
                   int height) {
    move_to(out, left + p.left, top + p.top);
    append_sixel_image(out, d, width, height);
}

// The frame as an indexed PNG, placed over the picture's cells; the
// terminal scales it. A fade changes only the PNG's palette, so the pixels
// are not compressed again at each step. C=1 keeps the cursor still, q=2
// keeps the terminal from answering into our input. Without a font the
// prompt is text, and the image goes under it.
void append_kitty_image(std::string& out, const pc::Display& d, int left, int top, const PictureCells& p,
                        bool under_text) {
    std::string payload = base64(indexed_png(d));
    move_to(out, left + p.left, top + p.top);
    char head[128];
    std::snprintf(head, sizeof head, "a=T,f=100,c=%d,r=%d,i=%d,p=1,C=1,q=2%s", p.columns, p.rows, KITTY_IMAGE_ID,
                  under_text ? ",z=-1" : "");
    for (size_t at = 0; at < payload.size(); at += KITTY_CHUNK) {
        bool last = at + KITTY_CHUNK >= payload.size();
        out += "\x1b_G";
        if (at == 0) out += std::string(head) + ",";
        out += last ? "m=0;" : "m=1;";
        out.append(payload, at, KITTY_CHUNK);
        out += "\x1b\\";
    }
}

bool blank_cell(const pc::Display& d, int row, int column) {
    return d.text[row][column].character == ' ' || d.text[row][column].character == 0;
}

// Where a run of text that begins at `column` ends. Words of one line stay
// together: a single blank does not end the run.
int end_of_run(const pc::Display& d, int row, int column) {
    int end = column;
    while (end < GRID_COLUMNS && (!blank_cell(d, row, end) || (end + 1 < GRID_COLUMNS && !blank_cell(d, row, end + 1))))
        ++end;
    return end;
}

std::string shown_character(uint8_t character, bool utf8) {
    if (utf8) return pc::cp437_to_utf8(character);
    return std::string(1, character >= 0x20 && character < 0x7F ? static_cast<char>(character) : '?');
}

// One run, shown where its glyphs lie: the cells under it cleared to the
// frame's background colour, the text centred in them.
void append_text_run(std::string& out, const pc::Display& d, int row, int column, int end, int left, int top,
                     const PictureCells& p, const Capabilities& caps) {
    int first_x = column * p.columns / GRID_COLUMNS;
    int end_x = std::max(end * p.columns / GRID_COLUMNS, first_x + 1);
    int first_y = row * p.rows / GRID_ROWS;
    int end_y = std::min(std::max((row + 1) * p.rows / GRID_ROWS, first_y + 1), p.rows);
    int length = std::min(end - column, p.columns - first_x);
    int start_x = first_x + std::max(0, (end_x - first_x - length) / 2);
    length = std::min(length, p.columns - start_x);
    for (int y = first_y; y < end_y; ++y) {
        move_to(out, left + p.left + first_x, top + p.top + y);
        append_colour(out, false, dac_colour(d, 0), caps.colours);
        out += std::string(static_cast<size_t>(end_x - first_x), ' ');
    }
    move_to(out, left + p.left + start_x, top + p.top + (first_y + end_y - 1) / 2);
    for (int c = column; c < column + length; ++c) {
        append_colour(out, true, dac_colour(d, d.text[row][c].attribute), caps.colours);
        out += shown_character(d.text[row][c].character, caps.utf8);
    }
}

// Text written in graphics mode, kept by the PC as the cells of the 40 by 25
// grid.
void append_text_cells(std::string& out, const pc::Display& d, int left, int top, const PictureCells& p,
                       const Capabilities& caps) {
    for (int row = 0; row < GRID_ROWS; ++row)
        for (int column = 0; column < GRID_COLUMNS; ++column) {
            if (blank_cell(d, row, column)) continue;
            int end = end_of_run(d, row, column);
            append_text_run(out, d, row, column, end, left, top, p, caps);
            column = end;
        }
}

}  // namespace

PictureCells fit_picture(int columns, int rows, const Capabilities& caps, bool pixel_image) {
    if (pixel_image && rows > 1) --rows;
    double cell_shape = caps.cell_width_px > 0 && caps.cell_height_px > 0
                            ? static_cast<double>(caps.cell_height_px) / caps.cell_width_px
                            : 2.0;
    PictureCells p;
    // In cell widths: the block is columns wide and rows * cell_shape high.
    if (columns * 3.0 / 4.0 <= rows * cell_shape) {
        p.columns = columns;
        p.rows = static_cast<int>(std::lround(columns * 3.0 / 4.0 / cell_shape));
    } else {
        p.rows = rows;
        p.columns = static_cast<int>(std::lround(rows * cell_shape * 4.0 / 3.0));
    }
    p.columns = std::clamp(p.columns, 1, std::max(columns, 1));
    p.rows = std::clamp(p.rows, 1, std::max(rows, 1));
    p.left = (columns - p.columns) / 2;
    p.top = (rows - p.rows) / 2;
    return p;
}

std::string render_graphics(const pc::Display& display, int left, int top, int columns, int rows,
                            const Capabilities& caps) {
    if (columns < 1 || rows < 1) return {};
    bool pixel_image = caps.kitty_images || caps.sixel;
    PictureCells p = fit_picture(columns, rows, caps, pixel_image);
    std::string out;
    erase_margins(out, left, top, columns, rows, p, caps.erase_characters);
    if (caps.kitty_images) {
        append_kitty_image(out, display, left, top, p, !pc::graphics_font().loaded);
    } else if (caps.sixel) {
        // Sixels are terminal pixels: without the cell size, a size that fits
        // in 80 by 24 cells of any usual font, so that the terminal never scrolls.
        bool cells_known = caps.cell_width_px > 0 && caps.cell_height_px > 0;
        if (!cells_known)  // the image may not cover its cells
            for (int row = 0; row < p.rows; ++row)
                erase_cells(out, left + p.left, top + p.top + row, p.columns, caps.erase_characters);
        append_sixels(out, display, left, top, p, cells_known ? p.columns * caps.cell_width_px : 320,
                      cells_known ? p.rows * caps.cell_height_px : 240);
    } else {
        append_symbols(out, display, left, top, p, caps);
    }
    if (!pixel_image || !pc::graphics_font().loaded) append_text_cells(out, display, left, top, p, caps);
    out += "\x1b[0m";
    return out;
}

}  // namespace terminal
