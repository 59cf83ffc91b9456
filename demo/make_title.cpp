// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the demo's title picture: a dusk sky over a moor, a ruined keep and
// the add-on's name in a blocky font, as a 240 by 70 indexed PNG.
// Usage: make_title OUTPUT.png
#include "indexed_png.h"
#include "output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The mask and the pixel array are both sized from these and addressed row by row as y * WIDTH +
// x. The ridges, moon, keep and title are placed in absolute pixels, so a new size does not
// rescale them.
constexpr int WIDTH = 240;
constexpr int HEIGHT = 70;

// Palette ranges, each a ramp from dark to light or top to bottom.
constexpr int SKY = 1, SKY_COUNT = 95;         // top of the sky to the horizon
constexpr int STAR = 96, STAR_COUNT = 16;      // faint to bright
constexpr int HALO = 112, HALO_COUNT = 16;     // sky at the moon to moonlight
constexpr int FAR_HILL = 128, FAR_COUNT = 32;  // moonlit rim to shadow
constexpr int NEAR_MOOR = 160, NEAR_COUNT = 32;
constexpr int TITLE = 192, TITLE_COUNT = 48;  // top of the letters to their foot
// The ranges follow one another without gaps from 1 to 242, and make_palette puts greys in 243 to
// 255. Widening one range means moving all the later ones, or two ramps would overwrite each
// other's entries.
constexpr int OUTLINE = 240, SHADOW = 241, WINDOW = 242;

// Channels run from 0 to 255 but stay fractional while ramps are mixed; fill_ramp rounds them once
// at the end.
struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A ramp through several stops, t from 0 to 1.
Colour ramp(std::initializer_list<Colour> stops, double t) {
    // Needs at least two stops. With five stops, t = 0.6 scales to 2.4, which mixes stops 2 and 3
    // at 0.4. At t = 1 the cap on i keeps s[i + 1] inside the list, and the last stop comes out
    // exactly.
    const Colour* s = stops.begin();
    double scaled = std::clamp(t, 0.0, 1.0) * (stops.size() - 1);
    size_t i = std::min(static_cast<size_t>(scaled), stops.size() - 2);
    return mix(s[i], s[i + 1], scaled - i);
}

void fill_ramp(IndexedPicture& p, int first, int count, std::initializer_list<Colour> stops) {
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 makes the last entry land on the last stop; a single entry takes
        // the first stop instead of dividing by zero.
        Colour c = ramp(stops, count == 1 ? 0 : static_cast<double>(i) / (count - 1));
        p.palette[first + i] = {static_cast<uint8_t>(std::lround(c.r)), static_cast<uint8_t>(std::lround(c.g)),
                                static_cast<uint8_t>(std::lround(c.b))};
    }
}

void make_palette(IndexedPicture& p) {
    p.palette_size = 256;
    fill_ramp(p, SKY, SKY_COUNT, {{4, 3, 14}, {22, 12, 46}, {70, 30, 74}, {150, 62, 70}, {214, 118, 66}});
    fill_ramp(p, STAR, STAR_COUNT, {{70, 60, 110}, {190, 190, 220}, {255, 250, 232}});
    fill_ramp(p, HALO, HALO_COUNT, {{15, 8, 33}, {60, 50, 96}, {236, 232, 214}});
    fill_ramp(p, FAR_HILL, FAR_COUNT, {{96, 70, 110}, {46, 30, 62}, {24, 16, 36}});
    fill_ramp(p, NEAR_MOOR, NEAR_COUNT, {{40, 22, 40}, {14, 10, 16}, {3, 2, 5}});
    fill_ramp(p, TITLE, TITLE_COUNT, {{255, 244, 170}, {250, 196, 72}, {226, 110, 28}, {150, 30, 14}});
    p.palette[OUTLINE] = {10, 4, 6};
    p.palette[SHADOW] = {2, 1, 4};
    p.palette[WINDOW] = {255, 170, 60};
    fill_ramp(p, 243, 13, {{40, 40, 40}, {200, 200, 200}});  // spare greys
}

// Ordered dithering: a fraction of a palette step becomes a pattern.
double bayer(int x, int y) {
    static constexpr int MATRIX[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The added half keeps the result between 1/32 and 31/32, so a whole step plus this threshold
    // never rounds up to the next one.
    return (MATRIX[y & 3][x & 3] + 0.5) / 16.0;
}

// Returns a palette index within first to first + count - 1, whatever t is. With 16 entries, t =
// 0.5 gives 7.5: the half of the pixels whose threshold is at least 0.5 get step 8, the others
// step 7.
int dithered(int first, int count, double t, int x, int y) {
    int step = static_cast<int>(std::floor(std::clamp(t, 0.0, 1.0) * (count - 1) + bayer(x, y)));
    return first + std::clamp(step, 0, count - 1);
}

// A repeatable hash of a position, 0 to 1.
double noise(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the same position gives the same value on every
    // run and the picture can be reproduced.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Stays between rows 41 and 53.8. The fixed second argument of noise gives each ridge its own
// roughness, one value per column.
double far_ridge(int x) {
    return 47 + 3.5 * std::sin(x * 0.031 + 1.2) + 2.5 * std::sin(x * 0.077 + 0.3) + noise(x, 1) * 0.8;
}
double near_ridge(int x) { return 58 + 2.5 * std::sin(x * 0.019 + 2.0) + 1.8 * std::sin(x * 0.11) + noise(x, 2) * 1.6; }

// Clips to the picture, so shapes may run over its edges, as the moon's halo does at the top.
// Later calls overwrite earlier ones.
void put(IndexedPicture& p, int x, int y, int index) {
    if (x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) p.pixels[y * WIDTH + x] = static_cast<uint8_t>(index);
}

void draw_sky(IndexedPicture& p) {
    constexpr double MOON_X = 221, MOON_Y = 14, MOON_R = 7;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            // The power keeps the upper sky dark for longer: row 30 gives 0.5^1.3, about 0.41, not
            // 0.5. Below row 60 the value passes 1 and dithered clamps it.
            put(p, x, y, dithered(SKY, SKY_COUNT, std::pow(y / 60.0, 1.3), x, y));
            double d = std::hypot(x - MOON_X, y - MOON_Y);
            if (d < MOON_R) {
                // Brightest towards the upper left of the disc. Halving the coordinates makes the
                // darker spots blocks of 2 by 2 pixels, about a fifth of them.
                double shade =
                    0.75 + 0.25 * ((MOON_X - x) + (MOON_Y - y)) / MOON_R - (noise(x / 2, y / 2) < 0.2 ? 0.2 : 0);
                put(p, x, y, dithered(STAR, STAR_COUNT, shade, x, y));
            } else if (d < MOON_R + 12) {
                // The halo's first step is the sky's own colour there: leave the sky.
                int halo = dithered(HALO, HALO_COUNT, std::pow(1 - (d - MOON_R) / 12, 2.4) * 0.7, x, y);
                // Halfway out, at d = 13, the strength is 0.5^2.4 * 0.7, about 0.13, which is step
                // 2 of the halo.
                if (halo > HALO) put(p, x, y, halo);
            } else if (y < 44 && noise(x, y) > 0.985) {
                // About 1.5% of the pixels pass the test. Swapping x and y draws a second value
                // for the brightness, since the one just tested is always near 1.
                put(p, x, y, STAR + static_cast<int>(noise(y, x) * (STAR_COUNT - 1)));
            }
        }
}

void draw_moor(IndexedPicture& p) {
    for (int x = 0; x < WIDTH; ++x) {
        double top = far_ridge(x);
        // The ridge height is fractional, so filling starts at the first whole row below it. Each
        // hill is filled down to the bottom edge, and the near moor then covers the lower part of
        // the far one.
        for (int y = static_cast<int>(std::ceil(top)); y < HEIGHT; ++y)
            put(p, x, y, dithered(FAR_HILL, FAR_COUNT, (y - top) / 9.0 + 0.15, x, y));
        top = near_ridge(x);
        for (int y = static_cast<int>(std::ceil(top)); y < HEIGHT; ++y)
            put(p, x, y, dithered(NEAR_MOOR, NEAR_COUNT, (y - top) / 7.0 + noise(x, y) * 0.15, x, y));
    }
    // Standing stones on the far ridge.
    for (int stone : {150, 155, 161, 166}) {
        // The foot is taken from the ridge at the stone's own column, so the stones follow the
        // slope. Odd columns give stones 5 pixels tall, even ones 4.
        int foot = static_cast<int>(far_ridge(stone)) + 1;
        for (int y = foot - 4 - stone % 2; y < foot; ++y)
            for (int x = stone; x < stone + 2; ++x) put(p, x, y, FAR_HILL + FAR_COUNT - 1);
    }
}

// A broken keep on the near moor with one lit window.
void draw_keep(IndexedPicture& p) {
    constexpr int LEFT = 28, RIGHT = 41;
    // The base is set two rows below the ridge at column 34, near the keep's middle, so that the
    // walls sink into the uneven ground.
    int foot = static_cast<int>(near_ridge(34)) + 2;
    for (int x = LEFT; x <= RIGHT; ++x) {
        // Each column past 37 starts three rows lower, so column 41 has lost 12 of the 24 rows.
        // The battlements cut two rows from columns 29, 32 and 35.
        int top = foot - 24 + (x > 37 ? (x - 37) * 3 : 0);  // the right side has fallen in
        if ((x - LEFT) % 3 == 1 && x < 37) top += 2;        // battlements
        for (int y = top; y < foot; ++y) put(p, x, y, NEAR_MOOR + NEAR_COUNT - 2);
    }
    // Windows come after the walls, which would otherwise paint over them.
    for (int y = foot - 17; y < foot - 14; ++y) put(p, 32, y, WINDOW);
    for (int y = foot - 9; y < foot - 7; ++y) put(p, 36, y, WINDOW);
}

// The letters of the title, 5 by 7, drawn square.
const char* glyph(char c) {
    switch (c) {
    case 'B':
        return "####."
               "#...#"
               "#...#"
               "####."
               "#...#"
               "#...#"
               "#####";
    case 'R':
        return "####."
               "#...#"
               "#...#"
               "####."
               "#..#."
               "#...#"
               "#...#";
    case 'A':
        return ".###."
               "#...#"
               "#...#"
               "#####"
               "#...#"
               "#...#"
               "#...#";
    case 'K':
        return "#...#"
               "#..#."
               "#.#.."
               "###.."
               "#..#."
               "#...#"
               "#...#";
    case 'M':
        return "#...#"
               "##.##"
               "#.#.#"
               "#.#.#"
               "#...#"
               "#...#"
               "#...#";
    case 'O':
        return "#####"
               "#...#"
               "#...#"
               "#...#"
               "#...#"
               "#...#"
               "#####";
    case '2':
        return "####."
               "....#"
               "....#"
               ".###."
               "#...."
               "#...."
               "#####";
    default: return nullptr;
    }
}

void draw_title(IndexedPicture& p, const std::string& text) {
    constexpr int SCALE = 3, ADVANCE = 6 * SCALE, SPACE = 3 * SCALE, TOP = 8;
    // Starting at -SCALE drops the gap after the last letter, so the visible text is centred.
    // "BRAKMOOR 2" has nine glyphs and a space: 9 * 18 + 9 - 3 = 168 pixels, so it starts at
    // column 36. The text has to fit WIDTH, because the mask is written without put's clipping.
    int width = -SCALE;
    for (char c : text) width += glyph(c) ? ADVANCE : SPACE;
    // All the letters are marked before any is coloured, because edges, outline and shadow depend
    // on neighbouring pixels, including those of the next letter.
    std::vector<bool> mask(WIDTH * HEIGHT, false);
    int left = (WIDTH - width) / 2;
    for (char c : text) {
        const char* g = glyph(c);
        for (int i = 0; g && i < 35; ++i)
            if (g[i] == '#')
                for (int dy = 0; dy < SCALE; ++dy)
                    for (int dx = 0; dx < SCALE; ++dx)
                        mask[(TOP + i / 5 * SCALE + dy) * WIDTH + left + i % 5 * SCALE + dx] = true;
        left += g ? ADVANCE : SPACE;
    }
    auto on = [&](int x, int y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT && mask[y * WIDTH + x]; };
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            if (on(x, y)) {
                // The letters cover rows 8 to 28, so t runs from 0 to exactly 20 / 20 = 1 at their
                // foot.
                double t = (y - TOP) / (7.0 * SCALE - 1);
                bool lit_edge = !on(x, y - 1) || !on(x - 1, y);  // light from the moon's side, above
                put(p, x, y, lit_edge ? TITLE : dithered(TITLE, TITLE_COUNT, t, x, y));
                continue;
            }
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) near = near || on(x + dx, y + dy);
            // The outline is tested first and wins over the shadow, which falls two and three
            // pixels down and to the right. Pixels matching neither keep the scenery behind them.
            if (near)
                put(p, x, y, OUTLINE);
            else if (on(x - 2, y - 2) || on(x - 3, y - 3))
                put(p, x, y, SHADOW);
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_title OUTPUT.png\n");
        return 2;
    }
    IndexedPicture picture;
    picture.width = WIDTH;
    picture.height = HEIGHT;
    picture.pixels.assign(WIDTH * HEIGHT, 0);
    make_palette(picture);
    // Painted from back to front, so the order matters: the sky writes every pixel and would erase
    // anything drawn before it.
    draw_sky(picture);
    draw_moor(picture);
    draw_keep(picture);
    draw_title(picture, "BRAKMOOR 2");
    std::string png = encode_indexed_png(picture);
    // An empty encoding counts as failure and nothing is written; otherwise an empty problem text
    // means success.
    std::string problem = png.empty() ? "cannot encode the picture" : write_file_whole(argv[1], png);
    if (!problem.empty()) {
        std::fprintf(stderr, "make_title: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
