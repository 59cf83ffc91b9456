// SPDX-License-Identifier: GPL-2.0-or-later
// The full-screen message: a curtain (the top row slides down, blanking the
// rows it leaves), then the message typed in the middle of a cleared screen.
// The quit control asks its question with it.
#include "menu/menu.h"

#include "console/console.h"
#include "console/mouse.h"
#include "menu/menu_cells.h"
#include "state/state.h"

#include <cstring>

namespace {

constexpr int16_t CURTAIN_STEP_MS = 20;
constexpr int16_t TYPING_MS = 40;
constexpr int16_t MESSAGE_ROW = 13;
constexpr int16_t CURTAIN_LAST_ROW = 24;  // row 25 is left as it is

}  // namespace

void banner_message(const char* message) {
    mouse_hide();
    int16_t length = static_cast<int16_t>(std::strlen(message));
    int16_t start_column = static_cast<int16_t>(40 - length / 2);
    uint8_t top_row[SCREEN_COLUMNS * 2];
    get_cells(1, 1, SCREEN_COLUMNS, 1, top_row);
    for (int16_t row = 2; row <= CURTAIN_LAST_ROW; ++row) {
        goto_cell(1, static_cast<int16_t>(row - 1));
        console_printf("%*s", SCREEN_COLUMNS, "");
        put_cells(1, row, SCREEN_COLUMNS, row, top_row);
        delay_ms(CURTAIN_STEP_MS);
    }
    clear_screen();
    for (int16_t i = 0; i < length; ++i) {
        goto_cell(static_cast<int16_t>(start_column + i), MESSAGE_ROW);
        console_printf("%c", message[i]);
        delay_ms(TYPING_MS);
    }
}

int16_t confirm_quit() {
    // The close box is tested on every call, whatever the keys say.
    if (!cell_clicked(CLOSE_BOX.column, CLOSE_BOX.row) && !key_actions.act_quit) return 0;
    set_text_colour(LIGHT_BLUE);
    banner_message("Quit Brakmoor? [Y/N]");
    int16_t answer = read_key();
    redraw_menu = 1;
    return answer == 'Y' || answer == 'y' ? 1 : 0;
}
