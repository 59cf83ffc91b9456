// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher in its window, end to end: SDL's offscreen driver, events
// pushed as a player makes them, the pictures looked at as they are drawn.
#include "support/window_run.h"

#include "hosts/headless/headless_host.h"
#include "hosts/window/picture.h"
#include "pc/code_page_437.h"
#include "pc/graphics_font.h"
#include "support/fixtures.h"
#include "support/menu_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

int warp_level(const pc::Display& display) {
    std::string status = row_bytes(display, 17);
    size_t at = status.find("Warp to level:");
    return at == std::string::npos ? 0 : std::atoi(status.c_str() + at + 14);
}

int highest_dac_level(const pc::Display& display) {
    int highest = 0;
    for (const auto& entry : display.dac) highest = std::max({highest, int{entry[0]}, int{entry[1]}, int{entry[2]}});
    return highest;
}

// The window's pixel, along one axis, that shows only the picture's pixel
// `at` (of `size`): scaled to a whole multiple `scaled`, then smoothed to
// `area`, a window pixel blends the two multiples its centre falls between.
// -1 when every pixel showing it blends it with a neighbour.
int unblended_pixel(int at, int size, int scaled, int area) {
    int times = scaled / size;
    for (int pixel = at * area / size; pixel <= (at + 1) * area / size && pixel < area; ++pixel) {
        double centre = (pixel + 0.5) * scaled / area - 0.5;
        int below = static_cast<int>(std::floor(centre));
        int above = centre - below < 1e-9 ? below : below + 1;  // a centre on a pixel takes that one alone
        if (std::max(below, 0) / times == at && std::min(above, scaled - 1) / times == at) return pixel;
    }
    return -1;
}

// Each of the rows' picture pixels that the window shows unblended is the
// cell's glyph in its colours (the pointer's where it stands). Returns the
// cells that differ.
std::string cells_that_differ(const window::Drawn& drawn, const std::vector<int>& rows) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(drawn.renderer, &width, &height);
    std::vector<window::Pixel> shown(static_cast<size_t>(width) * height);
    SDL_RenderReadPixels(drawn.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), width * 4);
    const pc::MouseDriver& mouse = pc::mouse_driver();
    window::TextLook look;
    look.cursor_on = false;
    if (pc::mouse_pointer_visible()) look.pointer_column = mouse.x / 8, look.pointer_row = mouse.y / 8;
    std::vector<window::Pixel> expected(window::TEXT_WIDTH * window::TEXT_HEIGHT);
    window::draw_text_screen(*drawn.display, pc::text_font(), look, expected.data());
    window::Steps steps =
        window::picture_steps(width, height, window::TEXT_WIDTH, window::TEXT_HEIGHT, window::Scaling::SHARP);
    std::string differ;
    int looked_at = 0;
    for (int row : rows) {
        for (int column = 1; column <= pc::TEXT_COLUMNS; ++column) {
            bool same = true;
            for (int y = (row - 1) * window::CELL_HEIGHT; y < row * window::CELL_HEIGHT; ++y)
                for (int x = (column - 1) * window::CELL_WIDTH; x < column * window::CELL_WIDTH; ++x) {
                    int px = unblended_pixel(x, window::TEXT_WIDTH, steps.scaled_width, drawn.area.width);
                    int py = unblended_pixel(y, window::TEXT_HEIGHT, steps.scaled_height, drawn.area.height);
                    if (px < 0 || py < 0) continue;
                    ++looked_at;
                    size_t index = static_cast<size_t>(drawn.area.y + py) * width + drawn.area.x + px;
                    same = same && shown[index] == expected[static_cast<size_t>(y) * window::TEXT_WIDTH + x];
                }
            if (!same) differ += std::to_string(column) + "," + std::to_string(row) + " ";
        }
    }
    // Most lines show unblended somewhere; a scaling that blends them all would hide a wrong glyph.
    if (looked_at < static_cast<int>(rows.size()) * window::TEXT_WIDTH * window::CELL_HEIGHT / 2)
        differ += "(only " + std::to_string(looked_at) + " pixels unblended)";
    return differ;
}

std::atomic<bool> prompt_shown{false}, output_shown{false}, help_shown{false}, missing_shown{false};
std::atomic<int> menus_drawn{0};  // times the status line appeared on a screen without one

void reset_flags() {
    for (auto* flag : {&prompt_shown, &output_shown, &help_shown, &missing_shown}) *flag = false;
    menus_drawn = 0;
}

// What the tests of a menu look at, as the pictures are drawn.
void observe_menu(const window::Drawn& drawn) {
    static int last_level = -1, last_fade = -1;
    static bool had_level = false;
    static std::string last_slider;
    const pc::Display& display = *drawn.display;
    if (display.video_mode == pc::VIDEO_MODE_GRAPHICS) {
        int level = highest_dac_level(display);
        if (level != last_fade) note("fade " + std::to_string(drawn.at_ms) + " " + std::to_string(level));
        last_fade = level;
        prompt_shown = row_bytes(display, 24, 12, 25) == "Press A Key...";
        return;
    }
    int level = warp_level(display);
    if (level != 0 && !had_level && ++menus_drawn == 1) {
        headless::ScreenDump dump = headless::take_dump(drawn.at_ms);
        note("menu-characters " + dump.characters);
        note("menu-foreground " + dump.foreground);
        note("menu-background " + dump.background);
        note("menu-cells-differ " + cells_that_differ(drawn, {1, 3, 4, 5, 13, 20, 24}));
    }
    had_level = level != 0;
    if (level != 0 && level != last_level) note("level " + std::to_string(drawn.at_ms) + " " + std::to_string(level));
    if (level != 0) last_level = level;
    std::string slider = row_bytes(display, 5, 41, 57);
    if (level != 0 && slider != last_slider) note("slider " + slider);
    if (level != 0) last_slider = slider;
    missing_shown = screen_holds(display, "brk2lnch.dat not found!");
    watch_quit(display);
    output_shown = screen_holds(display, "Press any key continue...");
    help_shown = screen_holds(display, "-skip : skips");
    if (output_shown) note("after-game " + row_bytes(display, 1) + row_bytes(display, 2) + row_bytes(display, 3));
    if (output_shown) {
        char colours[8];
        std::snprintf(colours, sizeof colours, "%02X %02X", display.text[1][0].attribute, display.text[1][7].attribute);
        note("after-game-colour " + std::string(colours));
    }
}

// The window's size, set by the launcher's thread at its next picture.
std::atomic<int> resize_width{0}, resize_height{0};
std::atomic<bool> resized{false};

void observe_clicks(const window::Drawn& drawn) {
    observe_menu(drawn);
    if (resize_width == 0) return;
    SDL_SetWindowSize(child_host().sdl_window(), resize_width, resize_height);
    resize_width = 0;
    resized = true;
}

void resize_window(int width, int height) {
    resized = false;
    resize_height = height;
    resize_width = width;
    push_motion(360, 270);  // a picture to draw, in the middle of the old size and the new
    wait_for([] { return resized.load(); });
    sleep_ms(200);
}

std::string pointer_cell() {
    const pc::MouseDriver& mouse = pc::mouse_driver();
    return std::to_string(mouse.x / 8 + 1) + "," + std::to_string(mouse.y / 8 + 1);
}

uint64_t number_at(const std::string& line, int field) {
    std::istringstream words(line);
    uint64_t value = 0;
    for (int i = 0; i <= field; ++i) words >> value;
    return value;
}

}  // namespace

TEST(WindowEndToEnd, TitleFadeThenTheMenuByKeyAndMouseThenQuit) {
    TempDir dir;
    write_game_folder(dir, "#!/bin/sh\nexit 0\n");
    reset_flags();
    WindowRun run = run_in_window({}, dir.path(), observe_menu, [] {
        wait_for([] { return prompt_shown.load(); });
        tap_key(SDL_SCANCODE_SPACE);
        wait_for([] { return menus_drawn == 1; });
        sleep_ms(300);
        note("down " + std::to_string(child_now_ms()));
        push_key(SDL_SCANCODE_DOWN, true);
        sleep_ms(1000);
        note("up " + std::to_string(child_now_ms()));
        push_key(SDL_SCANCODE_DOWN, false);
        sleep_ms(1500);  // the typematic's characters drain from the buffer, one a pass
        note("still " + std::to_string(child_now_ms()));
        click_cell(41, 5);  // the sound volume's "-"
        sleep_ms(300);
        click_cell(57, 5);  // and its "+"
        sleep_ms(300);
        answer_quit_with_yes();
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(std::count(run.notes.begin(), run.notes.end(), "farewell"), 1);

    // Every step of the fade shown, over 2 s: the brightest colour at levels
    // 1 to 63, one after another (the picture is drawn while all is black,
    // and the 64th step changes nothing).
    std::vector<std::string> fade = run.tagged("fade");
    ASSERT_EQ(fade.size(), 63u);
    for (int level = 1; level <= 63; ++level) EXPECT_EQ(number_at(fade[level - 1], 1), static_cast<uint64_t>(level));
    uint64_t fade_ms = number_at(fade.back(), 0) - number_at(fade.front(), 0);
    EXPECT_GE(fade_ms, 1800u);
    EXPECT_LE(fade_ms, 4000u);

    headless::ScreenDump menu;
    menu.characters = run.tagged("menu-characters").at(0);
    menu.foreground = run.tagged("menu-foreground").at(0);
    menu.background = run.tagged("menu-background").at(0);
    expect_golden(menu, "first_menu");
    EXPECT_EQ(run.tagged("menu-cells-differ").at(0), "");

    // Down held: a level a pass, each pass with its 150 ms pause; none after the release.
    uint64_t down = number_at(run.tagged("down").at(0), 0), up = number_at(run.tagged("up").at(0), 0);
    uint64_t still = number_at(run.tagged("still").at(0), 0);
    std::vector<uint64_t> moves;
    int last_level = 0;
    for (const std::string& line : run.tagged("level")) {
        uint64_t at = number_at(line, 0);
        if (at > down && at < still) moves.push_back(at);
        if (at < still) last_level = static_cast<int>(number_at(line, 1));
    }
    ASSERT_GE(moves.size(), 4u);
    EXPECT_LE(moves.size(), 7u);
    EXPECT_EQ(last_level, 1 + static_cast<int>(moves.size()));
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_GE(moves[i] - moves[i - 1], 148u);
    // The status line shows a move after its 150 ms pause: the last move,
    // begun before the release, shows by then, plus what a loaded machine
    // adds; a step after the release would show 150 ms later still.
    EXPECT_LE(moves.back(), up + 250);

    // The knob (0xFE) a cell to the left after "-", back after "+".
    std::vector<std::string> slider = run.tagged("slider");
    ASSERT_GE(slider.size(), 3u);
    EXPECT_EQ(slider[0].substr(15, 2), "\xFE+");
    EXPECT_EQ(slider[1].substr(14, 3), "\xFE\xC4+");
    EXPECT_EQ(slider[2].substr(15, 2), "\xFE+");
}

TEST(WindowEndToEnd, TheGamesOutputStaysOnTheTextScreenAsText) {
    TempDir dir;
    // UTF-8 and colour sequences, as a Linux program writes them.
    write_game_folder(dir,
                      "#!/bin/sh\nprintf 'Gr\\303\\274\\303\\237e \\342\\224\\200\\342\\202\\254\\n'\n"
                      "printf '\\033[1;31mSecond\\033[0m line\\033[K\\n' >&2\n");
    reset_flags();
    // Standard output a log: the window shows the game's lines all the same,
    // and the log gets them too.
    WindowRunOptions options;
    options.standard_output = dir.file("session.log");
    WindowRun run = run_in_window(
        {"-skip"}, dir.path(), observe_menu,
        [] {
            wait_for([] { return menus_drawn == 1; });
            tap_key(SDL_SCANCODE_R);
            wait_for([] { return output_shown.load(); });
            tap_key(SDL_SCANCODE_SPACE);
            wait_for([] { return menus_drawn == 2; });
            answer_quit_with_yes();
        },
        options);
    EXPECT_EQ(run.exit_code, 0);
    std::string log = read_file(dir.file("session.log"));
    // The log gets the game's bytes as it wrote them.
    EXPECT_NE(log.find("Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x94\x80\xE2\x82\xAC\n\x1B[1;31mSecond\x1B[0m line\x1B[K\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("QKM Brakmoor Launcher\nDRX Brakmoor for id Software's DOOM\n"), std::string::npos) << log;
    std::vector<std::string> after = run.tagged("after-game");
    ASSERT_FALSE(after.empty());
    std::string line =
        "Gr\x81\xE1"
        "e \xC4?" +
        std::string(72, ' ') + "Second line" + std::string(69, ' ') + "Press any key continue..." +
        std::string(55, ' ');
    EXPECT_EQ(after.back(), line);
    EXPECT_EQ(run.tagged("after-game-colour").back(), "0C 07");
}

TEST(WindowEndToEnd, HelpKeepsTheWindowUntilAKeyAndClosingIsAQuit) {
    TempDir dir;
    write_game_folder(dir, "#!/bin/sh\nexit 0\n");
    reset_flags();
    WindowRun help = run_in_window({"-?"}, dir.path(), observe_menu, [] {
        wait_for([] { return help_shown.load(); });
        sleep_ms(500);
        note("still-open");
        tap_key(SDL_SCANCODE_SPACE);
    });
    EXPECT_EQ(help.exit_code, 0);
    ASSERT_FALSE(help.notes.empty());
    EXPECT_EQ(help.notes.back(), "still-open");

    reset_flags();
    WindowRun closed = run_in_window({"-skip"}, dir.path(), observe_menu, [] {
        wait_for([] { return menus_drawn == 1; });
        note("closing");
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    });
    // A window kept open would have held the run until the child's time ran out.
    EXPECT_EQ(closed.exit_code, 0);
    EXPECT_EQ(std::count(closed.notes.begin(), closed.notes.end(), "closing"), 1);
}

// Started from a desktop in a folder without the data file, standard output
// a log: the message in the window until a key, and in the log.
TEST(WindowEndToEnd, AMessageThatEndsTheRunStaysInTheWindowAndGoesToTheLog) {
    TempDir dir;
    reset_flags();
    WindowRunOptions options;
    options.standard_output = dir.file("session.log");
    WindowRun run = run_in_window(
        {}, dir.path(), observe_menu,
        [] {
            wait_for([] { return missing_shown.load(); });
            sleep_ms(500);
            note("still-open");
            tap_key(SDL_SCANCODE_SPACE);
        },
        options);
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_FALSE(run.notes.empty());
    EXPECT_EQ(run.notes.back(), "still-open");
    EXPECT_EQ(read_file(dir.file("session.log")), "brk2lnch.dat not found!");
}

// Help with standard output a pipe: on the screen and in the pipe.
TEST(WindowEndToEnd, HelpIntoAPipeShowsInTheWindowToo) {
    TempDir dir;
    write_game_folder(dir, "#!/bin/sh\nexit 0\n");
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened here, before the fork and without a thread: a thread of this
    // process in the middle of an allocation at the fork could leave the
    // child a lock held for ever. The help fits in the pipe's buffer.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    reset_flags();
    WindowRunOptions options;
    options.standard_output = fifo;
    WindowRun help = run_in_window(
        {"-?"}, dir.path(), observe_menu,
        [] {
            wait_for([] { return help_shown.load(); });
            note("help-shown");
            tap_key(SDL_SCANCODE_SPACE);
        },
        options);
    std::string piped;
    char block[4096];
    for (ssize_t got; (got = read(reader, block, sizeof block)) > 0;) piped.append(block, static_cast<size_t>(got));
    close(reader);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(std::count(help.notes.begin(), help.notes.end(), "help-shown"), 1);
    EXPECT_EQ(piped.rfind("QKM Brakmoor launcher\n\n BRK2LNCH [options]\n", 0), 0u) << piped;
    EXPECT_NE(piped.find(" You can also use the mouse\n"), std::string::npos) << piped;
}

TEST(WindowEndToEnd, EveryClickCountsWhereThePointerShowsAndNotInTheBars) {
    TempDir dir;
    write_game_folder(dir, "#!/bin/sh\nexit 0\n");
    reset_flags();
    WindowRun run = run_in_window({"-skip"}, dir.path(), observe_clicks, [] {
        wait_for([] { return menus_drawn == 1; });
        // A tap: the press and the release in one batch, on the volume's "-".
        click_cell(41, 5, 0);
        sleep_ms(300);
        // On the list's down arrow, the menu drawn anew: the PC's pointer
        // shows at the top left, and a click without a move acts there.
        move_to_cell(35, 14);
        sleep_ms(200);
        tap_key(SDL_SCANCODE_ESCAPE);
        wait_for([] { return quit_question_shown(); });
        tap_key(SDL_SCANCODE_N);
        // After the curtain.
        wait_for([] { return pointer_cell() == "1,1"; });
        sleep_ms(200);
        note("pointer-after-redraw " + pointer_cell());
        window::Area area = window::picture_area(window::WINDOW_WIDTH, window::WINDOW_HEIGHT);
        int down_arrow_x = area.x + (34 * 8 + 4) * area.width / 640,
            down_arrow_y = area.y + (13 * 8 + 4) * area.height / 200;
        push_button(down_arrow_x, down_arrow_y, true);
        sleep_ms(100);
        push_button(down_arrow_x, down_arrow_y, false);
        sleep_ms(300);
        // A taller window: a click in the bar above [X] (column 5) asks nothing.
        resize_window(720, 900);
        push_motion(40, 90);
        push_button(40, 90, true);
        sleep_ms(100);
        push_button(40, 90, false);
        wait_for([] { return quit_question_shown(); }, 2500);  // the question comes after a curtain
        note(std::string("question-after-bar ") + (quit_question_shown() ? "shown" : "none"));
        if (quit_question_shown()) {
            tap_key(SDL_SCANCODE_N);
            wait_for([] { return pointer_cell() == "1,1"; });
        }
        // A wider one: over a side bar the PC's pointer stays put.
        resize_window(1000, 540);
        push_motion(300, 270);
        sleep_ms(200);
        note("pointer-in-picture " + pointer_cell());
        push_motion(70, 270);
        sleep_ms(200);
        note("pointer-after-bar " + pointer_cell());
        answer_quit_with_yes();
    });
    EXPECT_EQ(run.exit_code, 0);
    std::vector<std::string> slider = run.tagged("slider");
    ASSERT_GE(slider.size(), 2u);
    EXPECT_EQ(slider[1].substr(14, 3), "\xFE\xC4+");
    EXPECT_EQ(run.tagged("pointer-after-redraw"), std::vector<std::string>{"1,1"});
    // The level never left 1: the click did not reach the down arrow.
    EXPECT_EQ(run.tagged("level").size(), 1u);
    EXPECT_EQ(run.tagged("question-after-bar"), std::vector<std::string>{"none"});
    std::vector<std::string> inside = run.tagged("pointer-in-picture");
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(run.tagged("pointer-after-bar"), inside);
}

// Without a graphics card, OpenGL is drawn by the CPU: the window takes SDL's
// software path, which draws the same picture without the rasteriser's
// threads and memory.
TEST(WindowEndToEnd, WithoutAGraphicsCardTheWindowDrawsInSoftware) {
    std::error_code none;
    for (const auto& node : std::filesystem::directory_iterator("/dev/dri", none))
        if (node.path().filename().string().rfind("renderD", 0) == 0) GTEST_SKIP() << "a graphics card is there";
    TempDir dir;
    write_game_folder(dir, "#!/bin/sh\nexit 0\n");
    reset_flags();
    WindowRun run = run_in_window(
        {"-skip"}, dir.path(),
        [](const window::Drawn& drawn) {
            observe_menu(drawn);
            SDL_RendererInfo info;
            if (menus_drawn == 1 && SDL_GetRendererInfo(drawn.renderer, &info) == 0)
                note(std::string("renderer ") + info.name);
        },
        [] {
            wait_for([] { return menus_drawn == 1; });
            sleep_ms(300);
            std::ifstream status("/proc/self/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("Threads:", 0) == 0) note("threads " + std::to_string(std::atoi(line.c_str() + 8)));
            answer_quit_with_yes();
        });
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_FALSE(run.tagged("renderer").empty());
    EXPECT_EQ(run.tagged("renderer").front(), "software");
    // The launcher's and the script's.
    EXPECT_EQ(run.tagged("threads"), std::vector<std::string>{"2"});
}
