// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows console itself, behind a few calls: what the host takes over
// and gives back (input modes, the 16-colour table, the buffer and window
// size, the cursor), writing cells, and waiting for input. Everything else
// of the host is plain C++ (console_*.h).
#pragma once

#include "hosts/console/console_input.h"
#include "hosts/console/console_screen.h"

#include <memory>
#include <string>
#include <vector>

namespace console {

class Win32Console {
public:
    Win32Console();
    ~Win32Console();

    // The console of standard input and output; false, with the reason,
    // when standard input is not a console.
    bool open(std::string& error);
    // VGA colours, 80 by 25, input as raw key and mouse events, no quick
    // edit; give_back puts back all that the console had before.
    void take_over();
    void give_back();
    bool taken_over() const { return taken_over_; }

    void write(const Screen& screen, const std::vector<Span>& spans);
    void set_cursor(int column, int row, bool visible);
    // Where a program that ran left the cursor.
    void cursor_position(int& column, int& row);
    // Whether the window shows at least 80 by 25 cells.
    bool big_enough();
    // The window cleared and `text` written across its top, wrapped at its
    // width, whatever size it has.
    void show_notice(const std::string& text);

    // Waits up to timeout_ms (negative: for good) for input, and queues what
    // came. Returns whether anything came; `resized` when the size changed.
    bool wait_for_input(long timeout_ms, ConsoleInput& input, bool& resized);

private:
    struct Saved;
    void* input_ = nullptr;
    void* output_ = nullptr;
    std::unique_ptr<Saved> saved_;
    bool taken_over_ = false;
};

}  // namespace console
