// SPDX-License-Identifier: GPL-2.0-or-later
// The menu screen and its opening animation: the frame grows down row by row,
// the list and the settings box fill in, the key-help banner comes last. The
// pauses are the animation (515 ms in all).
#include "menu/menu.h"

#include "console/console.h"
#include "menu/menu_cells.h"
#include "state/state.h"

#include <cstring>

namespace {

constexpr int16_t FRAME_SIDE_PAUSE_MS = 10;
constexpr int16_t NAME_PAUSE_MS = 5;

// `count` copies of one code-page character, written as one text.
void write_run(char character, int count) {
    char run[SCREEN_COLUMNS + 1];
    std::memset(run, character, static_cast<size_t>(count));
    run[count] = '\0';
    console_printf("%s", run);
}

void write_at(int16_t column, int16_t row, const char* text) {
    goto_cell(column, row);
    console_printf("%s", text);
}

void draw_outer_frame() {
    set_text_colour(YELLOW);
    set_text_background(BLUE);
    // The top row goes where clear_screen left the cursor, (1, 1).
    console_printf("\xDA");
    write_run('\xC4', 2);
    console_printf("[X]");
    write_run('\xC4', 27);
    console_printf("> Brakmoor 2 <");
    write_run('\xC4', 32);
    console_printf("\xBF");
    for (int16_t row = 2; row <= 23; ++row) {
        write_at(1, row, "\xB3");
        write_at(80, row, "\xB3");
        delay_ms(FRAME_SIDE_PAUSE_MS);
    }
    // The console has wrapped after (80, 23): the bottom row starts at (1, 24).
    console_printf("\xC0");
    write_run('\xC4', 68);
    console_printf("[Run]");
    write_run('\xC4', 5);
    console_printf("\xD9");
    goto_cell(1, 18);
    console_printf("\xC3");
    write_run('\xC4', 78);
    console_printf("\xB4");
}

void draw_list_box_side(int16_t row, const char* scroll_bar_cell) {
    goto_cell(3, row);
    console_printf("\xB3");
    write_run(' ', LIST_WIDTH);
    console_printf("\xB3%s\xB3", scroll_bar_cell);
}

void draw_list_box() {
    set_text_colour(WHITE);
    goto_cell(3, 3);
    console_printf("\xDA\xC4>Warp To<");
    write_run('\xC4', 20);
    console_printf("\xC2\xC4\xBF");
    draw_list_box_side(4, "\x1E");
    for (int16_t row = 5; row <= 13; ++row) {
        draw_list_box_side(row, "\xB2");
        delay_ms(FRAME_SIDE_PAUSE_MS);
    }
    draw_list_box_side(14, "\x1F");
    goto_cell(3, 15);
    console_printf("\xC0");
    write_run('\xC4', LIST_WIDTH);
    console_printf("\xC1\xC4\xD9");
}

// The window blanked at once, then the names one by one.
void fill_level_list() {
    set_text_background(BLACK);
    for (int16_t i = 0; i < LIST_ROWS; ++i) {
        goto_cell(LIST_LEFT, static_cast<int16_t>(LIST_TOP + i));
        write_run(' ', LIST_WIDTH);
    }
    for (int16_t i = 0; i < LIST_ROWS; ++i) {
        draw_level_row(i);
        console_printf("\r\n");
        delay_ms(NAME_PAUSE_MS);
    }
}

void draw_settings_box() {
    set_text_background(BLUE);
    set_text_colour(LIGHT_GREEN);
    goto_cell(39, 3);
    console_printf("\xDA\xC4>Settings<");
    write_run('\xC4', 27);
    console_printf("\xBF");
    for (int16_t row = 4; row <= 15; ++row) {
        goto_cell(39, row);
        console_printf("\xB3");
        write_run(' ', 38);
        console_printf("\xB3");
        delay_ms(FRAME_SIDE_PAUSE_MS);
    }
    goto_cell(39, 15);
    console_printf("\xC0");
    write_run('\xC4', 38);
    console_printf("\xD9");
}

// The controls show what launch_settings hold, so that a redraw after a game
// or a declined quit agrees with the status line.
void draw_sliders_and_enemy_boxes() {
    set_text_colour(WHITE);
    set_text_background(BLUE);
    write_at(41, 4, "Sound Volume");
    draw_slider(SOUND_SLIDER_ROW, launch_settings.sfx_volume);
    write_at(41, 7, "Music Volume");
    draw_slider(MUSIC_SLIDER_ROW, launch_settings.music_volume);
    const struct {
        int16_t row;
        const char* label;
        int16_t flag;
    } enemy_options[] = {
        {NO_ENEMIES_ROW, " No Enemies", launch_settings.no_monsters},
        {FAST_ENEMIES_ROW, " Fast Enemies", launch_settings.fast_monsters},
        {RESPAWN_ENEMIES_ROW, " Respawn Enemies", launch_settings.respawn_monsters},
    };
    for (const auto& option : enemy_options) {
        set_text_background(BLACK);
        write_at(ENEMY_BOX_COLUMN, option.row, enemy_mark(option.flag));
        set_text_background(BLUE);
        write_at(ENEMY_BOX_COLUMN + 1, option.row, option.label);
    }
}

// The device boxes start empty: choose_neither marks Neither and resets the
// device in the same pass.
void draw_difficulty_and_devices() {
    write_at(57, 13, "Difficulty:");
    set_text_background(BLACK);
    goto_cell(DIFFICULTY_DIGIT.column, DIFFICULTY_DIGIT.row);
    console_printf("%i  ", launch_settings.skill);
    set_text_background(BLUE);
    write_at(41, 10, "Use:");
    const struct {
        int16_t row;
        const char* label;
    } devices[] = {{JOYSTICK_ROW, " Joystick"}, {MOUSE_ROW, " Mouse"}, {NEITHER_ROW, " Neither"}};
    for (const auto& device : devices) {
        set_text_background(BLACK);
        write_at(DEVICE_BOX_COLUMN, device.row, "  ");
        set_text_background(BLUE);
        write_at(DEVICE_BOX_COLUMN + 2, device.row, device.label);
    }
}

void draw_key_help() {
    set_text_background(BLACK);
    set_text_colour(LIGHT_BLUE);
    write_at(7, 20, "\xDC\xDF\xDF\xDF\xDF\xDF\xDF                      Warp:   PGDN, \x19           ESC - Exit");
    delay_ms(FRAME_SIDE_PAUSE_MS);
    write_at(7, 21, "\xDB  KM   Brakmoor Launcher            PGUP, \x18             D - Difficulty");
    delay_ms(FRAME_SIDE_PAUSE_MS);
    write_at(7, 22, "\xDF\xDC\xDC\xDC\xDC\xDC\xDC                                                  R - Run");
    delay_ms(FRAME_SIDE_PAUSE_MS);
}

}  // namespace

void draw_menu_screen() {
    clear_screen();
    draw_outer_frame();
    draw_list_box();
    fill_level_list();
    draw_settings_box();
    draw_sliders_and_enemy_boxes();
    draw_difficulty_and_devices();
    draw_key_help();
    set_text_colour(WHITE);
}
