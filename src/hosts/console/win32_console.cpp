// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows console API, and nothing of the launcher's PC beyond cells.
#include "hosts/console/win32_console.h"

#include <windows.h>

namespace console {

// Takes a Windows console over for drawing and raw input, and later puts it back. open comes
// first, as it finds the two handles that the other calls work on. take_over then records the
// console's state in Saved before changing it, and give_back restores from there; taken_over_
// keeps the two in turn, so a repeated call does nothing. In between, write copies spans of cells
// to the screen, and wait_for_input turns console records into events on the caller's queue.
struct Win32Console::Saved {
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    CONSOLE_CURSOR_INFO cursor{};
};

namespace {

// A COLORREF has red in its low byte: brown, {0xAA, 0x55, 0x00}, becomes 0x000055AA.
COLORREF colour_ref(Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

// Windows' SetConsoleScreenBufferInfoEx takes the window's right and bottom
// edges as one past the last cell, though GetConsoleScreenBufferInfoEx gives
// the last cell: without this each round trip shrinks the window by one.
// wine takes them as they are given and refuses a window past the buffer.
void set_info(HANDLE output, CONSOLE_SCREEN_BUFFER_INFOEX info) {
    // Widening is done on a copy, so the second attempt still has the edges as given: right 79 and
    // bottom 24 are tried as 80 and 25 first.
    CONSOLE_SCREEN_BUFFER_INFOEX widened = info;
    ++widened.srWindow.Right;
    ++widened.srWindow.Bottom;
    if (!SetConsoleScreenBufferInfoEx(output, &widened)) SetConsoleScreenBufferInfoEx(output, &info);
}

KeyEvent key_event(const KEY_EVENT_RECORD& record) {
    KeyEvent key;
    key.down = record.bKeyDown != FALSE;
    key.repeat_count = record.wRepeatCount;
    key.virtual_key = record.wVirtualKeyCode;
    key.scan_code = record.wVirtualScanCode;
    key.control_state = record.dwControlKeyState;
    return key;
}

// Returns whether the record was input for the PC.
bool queue_record(const INPUT_RECORD& record, ConsoleInput& input, bool& resized) {
    switch (record.EventType) {
    case KEY_EVENT: input.add({InputEvent::Kind::Key, key_event(record.Event.KeyEvent), {}}); return true;
    case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        // Wheel turns are dropped, while moves and clicks both go on as the cell and the buttons
        // held there.
        if (mouse.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) return false;
        MouseEvent event{mouse.dwMousePosition.X, mouse.dwMousePosition.Y,
                         static_cast<uint16_t>(mouse.dwButtonState & MOUSE_BUTTONS)};
        input.add({InputEvent::Kind::Mouse, {}, event});
        return true;
    }
    // The flag is only ever set here; clearing it before the next wait is up to the caller.
    case WINDOW_BUFFER_SIZE_EVENT: resized = true; return false;
    case FOCUS_EVENT:
        if (record.Event.FocusEvent.bSetFocus) return false;
        // Keys let go while another window has the focus send no release here, so the loss is
        // queued for the keyboard to break whatever is still down. It takes its turn behind
        // earlier events.
        input.add({InputEvent::Kind::FocusLost, {}, {}});
        return true;
    default: return false;
    }
}

}  // namespace

Win32Console::Win32Console() : saved_(std::make_unique<Saved>()) {}
// Restores the console if it is still taken over; after an earlier give_back this does nothing.
Win32Console::~Win32Console() { give_back(); }

bool Win32Console::open(std::string& error) {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so it serves as the test for a redirected
    // input.
    if (input_ == INVALID_HANDLE_VALUE || input_ == nullptr || !GetConsoleMode(input_, &mode)) {
        error = "standard input is not a console";
        return false;
    }
    // Output that is not the console (a pipe, a file) still needs the
    // console's own screen buffer to draw on.
    if (!GetConsoleMode(output_, &mode))
        output_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    // The call fails unless cbSize holds the structure's size beforehand.
    saved_->info.cbSize = sizeof saved_->info;
    if (output_ == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfoEx(output_, &saved_->info)) {
        error = "the console's screen cannot be reached";
        return false;
    }
    return true;
}

void Win32Console::take_over() {
    // A second save would overwrite the user's settings with the launcher's own, and give_back
    // could then no longer restore them.
    if (taken_over_) return;
    GetConsoleMode(input_, &saved_->input_mode);
    GetConsoleMode(output_, &saved_->output_mode);
    // Read afresh at each take-over, not just in open, so what a program changed while the console
    // was given back is what gets restored next time.
    saved_->info.cbSize = sizeof saved_->info;
    GetConsoleScreenBufferInfoEx(output_, &saved_->info);
    GetConsoleCursorInfo(output_, &saved_->cursor);
    // No line editing, no echo, no Ctrl+C as a signal, no quick edit
    // (which would take the mouse); window and mouse events come as input.
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    // Starting from the saved state leaves the fields not set below as the console had them.
    CONSOLE_SCREEN_BUFFER_INFOEX info = saved_->info;
    for (int i = 0; i < 16; ++i) info.ColorTable[i] = colour_ref(vga_colour(i));
    info.dwSize = {80, 25};
    info.srWindow = {0, 0, 79, 24};
    info.wAttributes = 0x07;
    set_info(output_, info);
    // The edges are inclusive here, so 0 to 79 is 80 columns, and TRUE makes them absolute
    // positions in the buffer.
    SMALL_RECT window{0, 0, 79, 24};
    SetConsoleWindowInfo(output_, TRUE, &window);
    taken_over_ = true;
}

void Win32Console::give_back() {
    if (!taken_over_) return;
    taken_over_ = false;
    CONSOLE_SCREEN_BUFFER_INFOEX info = saved_->info;
    // The cursor stays where the launcher left it, so the prompt follows its text.
    CONSOLE_SCREEN_BUFFER_INFO now;
    // If the position can't be read, the cursor goes back to where it was at take-over.
    if (GetConsoleScreenBufferInfo(output_, &now)) info.dwCursorPosition = now.dwCursorPosition;
    set_info(output_, info);
    SetConsoleCursorInfo(output_, &saved_->cursor);
    SetConsoleMode(input_, saved_->input_mode);
    SetConsoleMode(output_, saved_->output_mode);
}

void Win32Console::write(const Screen& screen, const std::vector<Span>& spans) {
    // Room for one full row, so a span must lie within columns 0 to 79.
    CHAR_INFO cells[80];
    for (const Span& span : spans) {
        // Both ends are included: first 10 and last 12 give 3 cells.
        int length = span.last - span.first + 1;
        for (int i = 0; i < length; ++i) {
            const ConsoleCell& cell = screen[span.row][span.first + i];
            cells[i].Char.UnicodeChar = static_cast<WCHAR>(cell.glyph);
            cells[i].Attributes = cell.attribute;
        }
        SMALL_RECT region{static_cast<SHORT>(span.first), static_cast<SHORT>(span.row), static_cast<SHORT>(span.last),
                          static_cast<SHORT>(span.row)};
        // The cells form a block of length by 1, read from its corner. The call writes back the
        // region it actually drew, so region is built anew for each span.
        WriteConsoleOutputW(output_, cells, {static_cast<SHORT>(length), 1}, {0, 0}, &region);
    }
}

void Win32Console::set_cursor(int column, int row, bool visible) {
    // 25 is the share of the cell, in percent, that the cursor fills.
    CONSOLE_CURSOR_INFO cursor{25, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(output_, &cursor);
    SetConsoleCursorPosition(output_, {static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

void Win32Console::cursor_position(int& column, int& row) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // On failure column and row keep the caller's values, so they must be set beforehand.
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    column = info.dwCursorPosition.X;
    row = info.dwCursorPosition.Y;
}

bool Win32Console::big_enough() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // An unreadable size counts as big enough; otherwise a caller waiting for room could wait for
    // good.
    if (!GetConsoleScreenBufferInfo(output_, &info)) return true;
    return info.srWindow.Right - info.srWindow.Left + 1 >= 80 && info.srWindow.Bottom - info.srWindow.Top + 1 >= 25;
}

void Win32Console::show_notice(const std::string& text) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    // The visible part of the buffer, which need not begin at row 0 or column 0, so each position
    // below is offset by its corner.
    const SMALL_RECT& window = info.srWindow;
    DWORD width = static_cast<DWORD>(window.Right - window.Left + 1), done = 0;
    for (SHORT row = window.Top; row <= window.Bottom; ++row) {
        FillConsoleOutputCharacterW(output_, L' ', width, {window.Left, row}, &done);
        FillConsoleOutputAttribute(output_, 0x07, width, {window.Left, row}, &done);
    }
    std::vector<std::string> lines = wrapped_lines(text, static_cast<int>(width));
    // Lines that would fall below the window's last row are left out.
    for (size_t i = 0; i < lines.size() && window.Top + static_cast<SHORT>(i) <= window.Bottom; ++i)
        WriteConsoleOutputCharacterA(output_, lines[i].data(), static_cast<DWORD>(lines[i].size()),
                                     {window.Left, static_cast<SHORT>(window.Top + i)}, &done);
}

bool Win32Console::wait_for_input(long timeout_ms, ConsoleInput& input, bool& resized) {
    // A timeout of 0 only polls.
    DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    if (WaitForSingleObject(input_, wait) != WAIT_OBJECT_0) return false;
    INPUT_RECORD records[64];
    DWORD count = 0;
    // Doesn't block, as the handle is signalled while records are unread. Beyond 64 the rest stay
    // in the console and end the next wait at once.
    if (!ReadConsoleInputW(input_, records, 64, &count)) return false;
    bool any = false;
    // queue_record stands first so that every record is handled, even once any is true.
    for (DWORD i = 0; i < count; ++i) any = queue_record(records[i], input, resized) || any;
    // A resize alone counts as something having come, though it queues nothing. A batch of only
    // wheel turns or a regained focus gives false before the timeout is up, so false doesn't mean
    // the time has passed.
    return any || resized;
}

}  // namespace console
