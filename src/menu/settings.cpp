// SPDX-License-Identifier: GPL-2.0-or-later
// The settings box: two volume sliders, three enemy option boxes, the
// difficulty digit and the control-device choice. Each handler tests its own
// cells, changes one setting and rewrites only its own cells.
#include "menu/menu.h"

#include "console/console.h"
#include "console/mouse.h"
#include "menu/menu_cells.h"
#include "state/state.h"

namespace {

constexpr int16_t MIN_VOLUME = 1;
constexpr int16_t MAX_VOLUME = 15;

int16_t knob_column(int16_t volume) { return static_cast<int16_t>(SLIDER_MINUS_COLUMN + volume); }

// Both neighbours are rewritten whichever way the knob moved, so the old knob
// is always covered; "-" and "+" are never written over.
void move_knob(int16_t row, int16_t volume) {
    set_text_background(BLUE);
    set_text_colour(WHITE);
    goto_cell(knob_column(volume), row);
    console_printf("%s", GLYPH_KNOB);
    if (volume < MAX_VOLUME) {
        goto_cell(static_cast<int16_t>(knob_column(volume) + 1), row);
        console_printf("%s", GLYPH_TRACK);
    }
    if (volume > MIN_VOLUME) {
        goto_cell(static_cast<int16_t>(knob_column(volume) - 1), row);
        console_printf("%s", GLYPH_TRACK);
    }
}

void volume_down(int16_t button_column, int16_t row, int16_t& volume) {
    if (!cell_clicked(button_column, row)) return;
    if (volume <= MIN_VOLUME) return;
    --volume;
    move_knob(row, volume);
}

void volume_up(int16_t button_column, int16_t row, int16_t& volume) {
    if (!cell_clicked(button_column, row)) return;
    if (volume >= MAX_VOLUME) return;
    ++volume;
    move_knob(row, volume);
}

void toggle_enemy_option(int16_t row, int16_t& flag) {
    if (!cell_clicked(ENEMY_BOX_COLUMN, row)) return;
    mouse_hide();
    set_text_background(BLACK);
    flag = flag == 0 ? 1 : 0;
    goto_cell(ENEMY_BOX_COLUMN, row);
    console_printf("%s", enemy_mark(flag));
    mouse_show();
}

bool device_box_clicked(int16_t row) {
    for (int16_t column = DEVICE_BOX_COLUMN; column <= DEVICE_MARKER_COLUMN; ++column)
        if (cell_clicked(column, row)) return true;
    return false;
}

// The marker on the chosen row first, then the other two rows wiped.
void mark_device(int16_t chosen_row) {
    goto_cell(DEVICE_MARKER_COLUMN, chosen_row);
    console_printf("%s", GLYPH_DEVICE_MARK);
    for (int16_t row = JOYSTICK_ROW; row <= NEITHER_ROW; ++row) {
        if (row == chosen_row) continue;
        goto_cell(DEVICE_MARKER_COLUMN, row);
        console_printf(" ");
    }
}

void choose_device(int16_t row, int16_t device) {
    if (!device_box_clicked(row)) return;
    mouse_hide();
    set_text_background(BLACK);
    launch_settings.control_device = device;
    mark_device(row);
    mouse_show();
}

}  // namespace

void draw_slider(int16_t row, int16_t volume) {
    char slider[SLIDER_PLUS_COLUMN - SLIDER_MINUS_COLUMN + 2];
    int length = 0;
    slider[length++] = '-';
    for (int16_t column = SLIDER_MINUS_COLUMN + 1; column < SLIDER_PLUS_COLUMN; ++column)
        slider[length++] = column == knob_column(volume) ? GLYPH_KNOB[0] : GLYPH_TRACK[0];
    slider[length++] = '+';
    slider[length] = '\0';
    set_text_colour(WHITE);
    set_text_background(BLUE);
    goto_cell(SLIDER_MINUS_COLUMN, row);
    console_printf("%s", slider);
}

const char* enemy_mark(int16_t flag) { return flag ? GLYPH_ENEMY_MARK : " "; }

void sfx_volume_down() { volume_down(SLIDER_MINUS_COLUMN, SOUND_SLIDER_ROW, launch_settings.sfx_volume); }
void sfx_volume_up() { volume_up(SLIDER_PLUS_COLUMN, SOUND_SLIDER_ROW, launch_settings.sfx_volume); }
void music_volume_down() { volume_down(SLIDER_MINUS_COLUMN, MUSIC_SLIDER_ROW, launch_settings.music_volume); }
void music_volume_up() { volume_up(SLIDER_PLUS_COLUMN, MUSIC_SLIDER_ROW, launch_settings.music_volume); }

void toggle_no_monsters() { toggle_enemy_option(NO_ENEMIES_ROW, launch_settings.no_monsters); }
void toggle_fast_monsters() { toggle_enemy_option(FAST_ENEMIES_ROW, launch_settings.fast_monsters); }
void toggle_respawn_monsters() { toggle_enemy_option(RESPAWN_ENEMIES_ROW, launch_settings.respawn_monsters); }

// The entry takes the colours in force and can be left only with a digit
// from 1 to 5; anything else is echoed and wiped at once.
void enter_difficulty() {
    bool clicked = false;
    for (int16_t i = 0; i < DIFFICULTY_CELLS && !clicked; ++i)
        clicked = cell_clicked(static_cast<int16_t>(DIFFICULTY_DIGIT.column + i), DIFFICULTY_DIGIT.row) != 0;
    if (!clicked && !key_actions.act_difficulty) return;
    mouse_hide();
    set_cursor_shape(CURSOR_NORMAL);
    int16_t digit = 0;
    do {
        goto_cell(DIFFICULTY_DIGIT.column, DIFFICULTY_DIGIT.row);
        console_printf("   ");
        goto_cell(DIFFICULTY_DIGIT.column, DIFFICULTY_DIGIT.row);
        digit = static_cast<int16_t>(read_key_echo() - '0');
    } while (digit > 5 || digit < 1);
    launch_settings.skill = digit;
    set_cursor_shape(CURSOR_HIDDEN);
    mouse_show();
}

void choose_joystick() { choose_device(JOYSTICK_ROW, CONTROL_JOYSTICK); }
void choose_mouse() { choose_device(MOUSE_ROW, CONTROL_MOUSE); }

// In the pass of every full redraw the device goes back to Neither, so the
// empty boxes the drawing left and the setting agree again.
void choose_neither() {
    if (redraw_menu) {
        set_text_background(BLACK);
        launch_settings.control_device = CONTROL_NEITHER;
        goto_cell(DEVICE_MARKER_COLUMN, NEITHER_ROW);
        console_printf("%s", GLYPH_DEVICE_MARK);
    }
    choose_device(NEITHER_ROW, CONTROL_NEITHER);
}
