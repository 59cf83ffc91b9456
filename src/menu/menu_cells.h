// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the menu module: the screen map (which cells belong to which
// control), the colours, and the drawings that the full menu drawing shares
// with the controls, so that a redraw paints what the controls would.
#pragma once

#include <cstdint>

// Text-mode colour numbers.
constexpr int16_t BLACK = 0;
constexpr int16_t BLUE = 1;
constexpr int16_t RED = 4;
constexpr int16_t LIGHT_BLUE = 9;
constexpr int16_t LIGHT_GREEN = 10;
constexpr int16_t YELLOW = 14;
constexpr int16_t WHITE = 15;

constexpr int16_t SCREEN_COLUMNS = 80;

struct MenuCell {
    int16_t column;
    int16_t row;
};

// Control cells, tested with cell_clicked.
constexpr MenuCell CLOSE_BOX{5, 1};  // the "X" of "[X]"
constexpr MenuCell LIST_UP_ARROW{35, 4};
constexpr MenuCell LIST_DOWN_ARROW{35, 14};
constexpr int16_t SLIDER_MINUS_COLUMN = 41;
constexpr int16_t SLIDER_PLUS_COLUMN = 57;
constexpr int16_t SOUND_SLIDER_ROW = 5;
constexpr int16_t MUSIC_SLIDER_ROW = 8;
constexpr int16_t ENEMY_BOX_COLUMN = 61;
constexpr int16_t NO_ENEMIES_ROW = 5;
constexpr int16_t FAST_ENEMIES_ROW = 7;
constexpr int16_t RESPAWN_ENEMIES_ROW = 9;
constexpr MenuCell DIFFICULTY_DIGIT{68, 13};  // and the two blanks after it
constexpr int16_t DIFFICULTY_CELLS = 3;
constexpr int16_t DEVICE_BOX_COLUMN = 44;  // the box is this column and the next
constexpr int16_t DEVICE_MARKER_COLUMN = 45;
constexpr int16_t JOYSTICK_ROW = 11;
constexpr int16_t MOUSE_ROW = 12;
constexpr int16_t NEITHER_ROW = 13;

// The list window: eleven rows of 30 columns, the selected level on top.
constexpr int16_t LIST_LEFT = 4;
constexpr int16_t LIST_TOP = 4;
constexpr int16_t LIST_ROWS = 11;
constexpr int16_t LIST_WIDTH = 30;
constexpr int16_t LAST_LEVEL = 30;  // the 31st name is never shown

constexpr int16_t STATUS_ROW = 17;

// Code page 437 characters of the menu.
constexpr char GLYPH_KNOB[] = "\xFE";         // ■
constexpr char GLYPH_TRACK[] = "\xC4";        // ─
constexpr char GLYPH_ENEMY_MARK[] = "\xFB";   // √
constexpr char GLYPH_DEVICE_MARK[] = "\xEC";  // ∞

// Row i of the list window: level warp_level + i, written over a black row
// so that a shorter name leaves nothing of a longer one behind; blank past
// the last level. Leaves the text colour white.
void draw_level_row(int16_t i);

// A whole slider from "-" to "+" with its knob at the volume, white on blue.
void draw_slider(int16_t row, int16_t volume);
// The mark of an enemy option box for a flag.
const char* enemy_mark(int16_t flag);
