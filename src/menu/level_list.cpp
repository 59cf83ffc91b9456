// SPDX-License-Identifier: GPL-2.0-or-later
// The "Warp To" list: the selected level on the red top row of an eleven-row
// window, the ten after it below. Arrow keys pause after each step so that a
// held key moves at a readable pace; PgUp, PgDn and clicks do not.
#include "menu/menu.h"

#include "console/console.h"
#include "console/mouse.h"
#include "menu/menu_cells.h"
#include "state/state.h"

namespace {

constexpr int16_t ARROW_REPEAT_PAUSE_MS = 150;

void draw_level_window() {
    for (int16_t i = 0; i < LIST_ROWS; ++i) draw_level_row(i);
}

// What a row shows of a slot: its bytes up to the first CR, LF or zero, or
// the slot's end, and never more than the window is wide. A slot that a
// long line filled has no zero of its own, and a line end would carry the
// cursor out of the window.
int shown_name_length(const char* slot) {
    int length = 0;
    while (length < LEVEL_SLOT_SIZE && length < LIST_WIDTH && slot[length] != '\0' && slot[length] != '\r' &&
           slot[length] != '\n')
        ++length;
    return length;
}

// A backspace would step out of the window and a bell would show nothing:
// in a name every byte shows as its glyph, as written into display memory.
void print_name(const char* name, int length) {
    for (int k = 0; k < length; ++k) {
        uint8_t character = static_cast<uint8_t>(name[k]);
        if (character != '\b' && character != '\a') {
            console_printf("%c", character);
            continue;
        }
        int16_t column = cursor_column(), row = cursor_row();
        const uint8_t cell[2] = {character, text_attribute()};
        put_cells(column, row, column, row, cell);
        goto_cell(static_cast<int16_t>(column + 1), row);
    }
}

}  // namespace

void draw_level_row(int16_t i) {
    int16_t level = static_cast<int16_t>(launch_settings.warp_level + i);
    int16_t row = static_cast<int16_t>(LIST_TOP + i);
    set_text_colour(WHITE);
    set_text_background(BLACK);
    goto_cell(LIST_LEFT, row);
    console_printf("%*s", LIST_WIDTH, "");
    if (level > LAST_LEVEL) return;
    // The highlight covers the name's own characters only.
    set_text_background(i == 0 ? RED : BLACK);
    goto_cell(LIST_LEFT, row);
    const char* name = level_name(level - 1);
    print_name(name, shown_name_length(name));
}

void level_list_up() {
    if (!cell_clicked(LIST_UP_ARROW.column, LIST_UP_ARROW.row) && !key_actions.act_up) return;
    if (launch_settings.warp_level > 1) {
        --launch_settings.warp_level;
        draw_level_window();
    }
    if (key_actions.act_up && !key_actions.act_page_up) delay_ms(ARROW_REPEAT_PAUSE_MS);
}

void level_list_down() {
    if (!cell_clicked(LIST_DOWN_ARROW.column, LIST_DOWN_ARROW.row) && !key_actions.act_down) return;
    if (launch_settings.warp_level >= LAST_LEVEL) return;
    ++launch_settings.warp_level;
    draw_level_window();
    if (key_actions.act_down && !key_actions.act_page_down) delay_ms(ARROW_REPEAT_PAUSE_MS);
}
