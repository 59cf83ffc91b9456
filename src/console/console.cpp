// SPDX-License-Identifier: GPL-2.0-or-later
// Text console over the emulated PC's display memory.
#include "console/console.h"

#include "pc/host.h"
#include "pc/pc.h"
#include "pc/teletype.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Writes text, moves the cursor, copies cells and reads keys by working directly on the display
// and keyboard buffer that pc keeps. Colours and the half-read extended key live in one
// ConsoleState, reached through state(), which fills in the colours on first use. Positions come
// in counted from 1 and are stored from 0. Functions that alter the display end with
// pc::display_changed(), once for a whole text or block.
struct ConsoleState {
    bool started = false;
    uint8_t attribute = pc::DEFAULT_ATTRIBUTE;
    int pending_scan_code = -1;  // the second code of an extended key
} console;

// The console takes its colours from the cell under the cursor when it is
// first used, as the DOS console does.
ConsoleState& state() {
    if (!console.started) {
        pc::Display& d = pc::display();
        // Bit 7, blinking, is dropped: a cell of 0x9E gives 0x1E.
        console.attribute = d.text[d.cursor_row][d.cursor_column].attribute & 0x7F;
        console.started = true;
    }
    return console;
}

int columns_in_mode() { return pc::display().video_mode == pc::VIDEO_MODE_GRAPHICS ? 40 : pc::TEXT_COLUMNS; }

std::string format_text(const char* format, va_list arguments) {
    va_list copy;
    // Measuring uses up a va_list, so it works on a copy and leaves the original for the second
    // pass.
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminator, which lands on the string's own. A format error gives
    // a negative length and so an empty text.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

void write_console(const std::string& text) {
    uint8_t attribute = state().attribute;
    for (char c : text) pc::teletype_output(static_cast<uint8_t>(c), attribute);
    pc::display_changed();
}

}  // namespace

void clear_screen() {
    pc::Display& d = pc::display();
    uint8_t attribute = state().attribute;
    for (auto& row : d.text)
        for (pc::Cell& cell : row) cell = pc::Cell{' ', attribute};
    d.cursor_column = 0;
    d.cursor_row = 0;
    pc::display_changed();
}

void goto_cell(int16_t column, int16_t row) {
    // In graphics mode the limit is 40 columns, so column 41 is ignored there.
    if (column < 1 || column > columns_in_mode() || row < 1 || row > pc::TEXT_ROWS) return;
    pc::display().cursor_column = column - 1;
    pc::display().cursor_row = row - 1;
    pc::display_changed();
}

void set_text_colour(int16_t colour) {
    uint8_t& attribute = state().attribute;
    // Keeps the background bits and clears blinking: 0x9E with colour 4 becomes 0x14.
    attribute = static_cast<uint8_t>((attribute & 0x70) | (colour & 0x0F));
}

void set_text_background(int16_t colour) {
    uint8_t& attribute = state().attribute;
    // Keeps the foreground and the blink bit: 0x07 with colour 4 becomes 0x47. Only three bits
    // count, so 9 acts as 1.
    attribute = static_cast<uint8_t>((attribute & 0x8F) | ((colour & 0x07) << 4));
}

void console_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    write_console(text);
}

void stdout_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = format_text(format, arguments);
    va_end(arguments);
    // File and screen are asked separately, so text can go to both or to neither.
    if (pc::host().stdout_to_file()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    if (!pc::host().stdout_is_screen()) return;
    // Called for its effect: the colours must be taken from the cursor's cell before the output
    // below moves the cursor.
    state();
    for (char c : text) {
        // Standard output is opened in text mode: "\n" goes out as CR LF.
        if (c == '\n') pc::console_device_output('\r', pc::KEEP_ATTRIBUTE);
        pc::console_device_output(static_cast<uint8_t>(c), pc::KEEP_ATTRIBUTE);
    }
    pc::display_changed();
}

void get_cells(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer) {
    const pc::Display& d = pc::display();
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            // Nothing is clipped, so the corners must lie on the screen. The buffer needs two
            // bytes a cell: 10 columns by 3 rows take 60.
            const pc::Cell& cell = d.text[row - 1][column - 1];
            *buffer++ = cell.character;
            *buffer++ = cell.attribute;
        }
}

void put_cells(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint8_t* buffer) {
    pc::Display& d = pc::display();
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            pc::Cell& cell = d.text[row - 1][column - 1];
            cell.character = *buffer++;
            cell.attribute = *buffer++;
        }
    pc::display_changed();
}

void set_cursor_shape(int16_t shape) {
    pc::display().cursor_shape = shape == CURSOR_HIDDEN ? pc::CURSOR_SHAPE_HIDDEN : pc::CURSOR_SHAPE_UNDERLINE;
    pc::display_changed();
}

int16_t key_waiting() { return state().pending_scan_code >= 0 || !pc::keyboard_buffer_empty(); }

int16_t read_key() {
    ConsoleState& s = state();
    while (!key_waiting()) pc::idle();
    // The waiting scan code goes out before any new key, or the caller would pair its 0 with the
    // wrong code.
    if (s.pending_scan_code >= 0) {
        int16_t scan_code = static_cast<int16_t>(s.pending_scan_code);
        s.pending_scan_code = -1;
        return scan_code;
    }
    uint16_t entry = pc::keyboard_buffer_take();
    uint8_t character = entry & 0xFF;
    // The low byte is the character, the high byte the scan code. Entry 0x4800 (Up) returns 0 now
    // and 0x48 at the next call.
    if (character == 0) {
        s.pending_scan_code = entry >> 8;
        return 0;
    }
    return character;
}

int16_t read_key_echo() {
    int16_t key = read_key();
    // An extended key writes its 0 as a character and leaves the scan code for the next read.
    write_console(std::string(1, static_cast<char>(key)));
    return key;
}

void delay_ms(int16_t milliseconds) { pc::wait_until(pc::now_ms() + static_cast<uint64_t>(milliseconds)); }

int16_t cursor_column() { return static_cast<int16_t>(pc::display().cursor_column + 1); }
int16_t cursor_row() { return static_cast<int16_t>(pc::display().cursor_row + 1); }
uint8_t text_attribute() { return state().attribute; }
