// SPDX-License-Identifier: GPL-2.0-or-later
// The console host's idle, presenting and hand-over around a program.
#include "hosts/console/win32_console_host.h"

#include "pc/pc.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace console {

uint64_t ConsoleHost::now_ms() { return GetTickCount64() - paused_ms_; }

bool ConsoleHost::stdout_is_screen() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void ConsoleHost::start() {
    if (started_) return;
    started_ = true;
    // The console reports the mouse in cells once quick edit is off
    // (take_over), with or without a mouse attached: the driver is there.
    pc::mouse_driver().installed = true;
    console_.take_over();
    repaint_due_ = true;
}

// Only the changed spans are written; a repaint writes every row.
bool ConsoleHost::present() {
    const pc::Display& display = pc::display();
    const pc::MouseDriver& mouse = pc::mouse_driver();
    bool graphics = display.video_mode == pc::VIDEO_MODE_GRAPHICS;
    Screen next =
        graphics ? picture_screen(display) : text_screen(display, pc::mouse_pointer_visible(), mouse.x, mouse.y);
    bool changed = repaint_due_ || next != shown_;
    if (changed) {
        std::vector<Span> spans;
        if (repaint_due_) {
            for (int row = 0; row < pc::TEXT_ROWS; ++row) spans.push_back({row, 0, pc::TEXT_COLUMNS - 1});
        } else {
            spans = changed_spans(shown_, next);
        }
        console_.write(next, spans);
        shown_ = next;
        repaint_due_ = false;
    }
    bool cursor = !graphics && display.cursor_shape != pc::CURSOR_SHAPE_HIDDEN;
    if (cursor != cursor_shown_ || display.cursor_column != cursor_column_ || display.cursor_row != cursor_row_) {
        console_.set_cursor(display.cursor_column, display.cursor_row, cursor);
        cursor_shown_ = cursor;
        cursor_column_ = display.cursor_column;
        cursor_row_ = display.cursor_row;
        changed = true;
    }
    seen_generation_ = display.generation;
    return changed;
}

// Over the visible window and wrapped at its width: written at the cursor,
// it would land off screen or wrap at the buffer's width.
void ConsoleHost::show_too_small_notice() {
    console_.show_notice(NOTICE);
    repaint_due_ = true;
}

// Too small a window pauses the launcher: nothing reaches the PC and its
// clock stands still until a resize makes room; then all is repainted.
bool ConsoleHost::pause_while_too_small() {
    if (console_.big_enough()) return false;
    uint64_t paused_at = GetTickCount64();
    input_.let_go();
    show_too_small_notice();
    ConsoleInput ignored;
    bool resized = false;
    while (!console_.big_enough()) {
        console_.wait_for_input(-1, ignored, resized);
        if (resized && !console_.big_enough()) show_too_small_notice();
        resized = false;
    }
    paused_ms_ += GetTickCount64() - paused_at;
    console_.take_over();
    present();
    return true;
}

// Present, hand over what input is due, then wait on the input handle until
// input or the wake-up moment. At the end of a pass that changed nothing,
// with no input waiting and the keyboard buffer empty, the wait is for input
// alone: an idle menu wakes nothing.
void ConsoleHost::idle(uint64_t wake_at_ms, bool end_of_pass) {
    start();
    if (pause_while_too_small()) return;
    pass_active_ = present() || pass_active_;
    if (input_.deliver(end_of_pass)) {
        pass_active_ = true;
        return;
    }
    bool quiet = end_of_pass && !pass_active_ && pc::keyboard_buffer_empty() && input_.empty();
    if (end_of_pass) pass_active_ = false;
    for (;;) {
        uint64_t now = now_ms();
        long timeout = quiet ? -1 : static_cast<long>(wake_at_ms > now ? wake_at_ms - now : 0);
        // A release held for the pass's end must not wait for good.
        if (!input_.empty()) timeout = std::min<long>(timeout < 0 ? pc::FRAME_MS : timeout, pc::FRAME_MS);
        bool resized = false;
        bool any = console_.wait_for_input(timeout, input_, resized);
        if (resized && pause_while_too_small()) return;
        if (resized) repaint_due_ = true;
        if (any && input_.deliver(false)) {
            pass_active_ = true;
            return;
        }
        present();
        if ((!quiet || !input_.empty()) && now_ms() >= wake_at_ms) return;
    }
}

void ConsoleHost::before_program(const std::string&, const std::vector<std::string>&) {
    input_.let_go();
    console_.give_back();
}

void ConsoleHost::after_program() {
    console_.take_over();
    int column = pc::display().cursor_column, row = pc::display().cursor_row;
    console_.cursor_position(column, row);
    pc::display().cursor_column = std::clamp(column, 0, pc::TEXT_COLUMNS - 1);
    pc::display().cursor_row = std::clamp(row, 0, pc::TEXT_ROWS - 1);
    repaint_due_ = true;
}

// Reached from exit (pc::install_host) and from the console's control
// handler, which runs on a thread of its own: once is enough.
void ConsoleHost::finish() {
    if (!started_ || finished_.exchange(true)) return;
    present();
    console_.give_back();
}

namespace {

ConsoleHost* the_host = nullptr;

// Ctrl+C arrives as a key (processed input is off); Ctrl+Break, the close
// button, a log-off and a shut-down end the process once the console is back.
BOOL WINAPI on_console_control(DWORD) {
    if (the_host != nullptr) the_host->finish();
    return FALSE;
}

}  // namespace

ConsoleHost* install_console_host(std::string& error) {
    static ConsoleHost host;
    if (!host.open(error)) return nullptr;
    the_host = &host;
    pc::install_host(&host);
    SetConsoleCtrlHandler(on_console_control, TRUE);
    return &host;
}

}  // namespace console
