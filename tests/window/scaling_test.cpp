// SPDX-License-Identifier: GPL-2.0-or-later
// How the picture grows to the window: where it goes, and that every pixel
// of it shows the same size on the screen, as SDL draws it.
#include "hosts/window/picture.h"
#include "hosts/window/window_host.h"
#include "pc/pc.h"
#include "support/window_run.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using window::Scaling;

TEST(Scaling, TheAreaAndTheWholeMultipleStep) {
    struct Case {
        int window_width, window_height, picture_width, picture_height;
        Scaling scaling;
        int x, y, width, height, scaled_width, scaled_height;
    };
    const Case cases[] = {
        // Sharp: the 4:3 area, from the smallest whole multiple that covers it.
        {720, 540, 720, 400, Scaling::SHARP, 0, 0, 720, 540, 720, 800},
        {1920, 1080, 320, 200, Scaling::SHARP, 240, 0, 1440, 1080, 1600, 1200},
        {1366, 768, 720, 400, Scaling::SHARP, 171, 0, 1024, 768, 1440, 800},
        {1440, 1080, 720, 400, Scaling::SHARP, 0, 0, 1440, 1080, 1440, 1200},
        {640, 480, 320, 200, Scaling::SHARP, 0, 0, 640, 480, 640, 600},
        // Integer: whole multiples alone, the nearest to 4:3 that fit, bars around.
        {1920, 1080, 320, 200, Scaling::INTEGER, 320, 40, 1280, 1000, 1280, 1000},
        {1920, 1080, 720, 400, Scaling::INTEGER, 240, 140, 1440, 800, 1440, 800},
        {720, 540, 720, 400, Scaling::INTEGER, 0, 70, 720, 400, 720, 400},
        {600, 300, 720, 400, Scaling::INTEGER, -60, -50, 720, 400, 720, 400},
    };
    for (const Case& c : cases) {
        window::Steps steps =
            window::picture_steps(c.window_width, c.window_height, c.picture_width, c.picture_height, c.scaling);
        std::vector<int> got = {steps.area.x,      steps.area.y,       steps.area.width,
                                steps.area.height, steps.scaled_width, steps.scaled_height};
        EXPECT_EQ(got, (std::vector<int>{c.x, c.y, c.width, c.height, c.scaled_width, c.scaled_height}))
            << c.window_width << "x" << c.window_height << " of " << c.picture_width << "x" << c.picture_height;
    }
    EXPECT_EQ(window::scaling_asked("integer"), Scaling::INTEGER);
    EXPECT_EQ(window::scaling_asked(nullptr), Scaling::SHARP);
    EXPECT_EQ(window::scaling_asked("sharp"), Scaling::SHARP);
}

// How much light each of the picture's columns (or rows) of alternate white
// and black stripes gives along a line across the window, in pixels:
// returns the largest difference from the mean of the white ones.
double uneven_widths(const std::vector<uint32_t>& shown, int width, const window::Area& area, bool columns) {
    int along = columns ? area.width : area.height;
    int stripes = columns ? pc::GRAPHICS_WIDTH : pc::GRAPHICS_HEIGHT;
    std::vector<double> light(stripes, 0);
    for (int i = 0; i < along; ++i) {
        int x = columns ? area.x + i : area.x + area.width / 2, y = columns ? area.y + area.height / 2 : area.y + i;
        double level = (shown[static_cast<size_t>(y) * width + x] & 0xFF) / 255.0;
        // The stripe a pixel belongs to by where its light comes from: half
        // of it to each neighbour when it blends.
        double at = (i + 0.5) * stripes / along;
        int stripe = std::min(stripes - 1, static_cast<int>(at));
        if (stripe % 2 == 0) stripe = at - stripe < 0.5 ? std::max(1, stripe - 1) : std::min(stripes - 1, stripe + 1);
        light[stripe] += level;
    }
    double mean = static_cast<double>(along) / stripes, worst = 0;
    for (int stripe = 3; stripe < stripes - 3; stripe += 2) worst = std::max(worst, std::abs(light[stripe] - mean));
    return worst;
}

// In a child of its own: the host alone, stripes in mode 0x13, one picture.
double measured_in_window(int width, int height, bool columns) {
    return figure_from_a_child([&] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The offscreen driver's OpenGL keeps its first size.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        unsetenv("BRK2LNCH_SCALE");
        std::string error;
        window::WindowHost* host = window::install_window_host(error);
        if (host == nullptr) return -1.0;
        pc::set_video_mode(pc::VIDEO_MODE_GRAPHICS);
        for (int i = 0; i < 3; ++i) pc::display().dac[1][i] = 63;
        for (int i = 0; i < pc::GRAPHICS_WIDTH * pc::GRAPHICS_HEIGHT; ++i)
            pc::display().frame[i] = (columns ? i % pc::GRAPHICS_WIDTH : i / pc::GRAPHICS_WIDTH) % 2;
        SDL_SetWindowSize(host->sdl_window(), width, height);
        double worst = -1;
        host->on_drawn = [&](const window::Drawn& drawn) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(drawn.renderer, &w, &h);
            std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
            SDL_RenderReadPixels(drawn.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), w * 4);
            worst = uneven_widths(shown, w, drawn.area, columns);
        };
        // The second, as after the resize's events.
        host->present_now();
        SDL_PumpEvents();
        host->present_now();
        return worst;
    });
}

TEST(Scaling, EveryPixelOfThePictureShowsTheSameSize) {
    struct Case {
        int width, height;
    };
    for (Case c : {Case{720, 540}, Case{1366, 768}, Case{1024, 768}}) {
        for (bool columns : {true, false}) {
            double worst = measured_in_window(c.width, c.height, columns);
            ASSERT_GE(worst, 0) << "no picture";
            // Nearest scaling gives whole pixels to each: a pixel more or less.
            EXPECT_LT(worst, 0.3) << c.width << "x" << c.height << (columns ? " columns" : " rows");
        }
    }
}

}  // namespace
