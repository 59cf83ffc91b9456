// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal that PtyScreen's program writes to: libvterm keeps the
// screen, and a small scanner of the same bytes keeps what libvterm does
// not (the kitty keyboard flags, every private mode) and answers the
// queries the chosen terminal answers. Internal to the harness: tests use
// pty_screen.h.
#pragma once

#include "e2e/pty_screen.h"

#include <map>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace e2e {

class Emulator {
public:
    Emulator(int columns, int rows, const Replies& replies);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // Interprets the program's output; returns what the terminal answers.
    std::string feed(const char* bytes, size_t count);
    void resize(int columns, int rows);

    // Cells and positions counted from 1; the cell must be on the screen.
    Cell cell(int column, int row) const;
    Position cursor() const;
    Modes modes() const;

private:
    enum class Scan { ground, escape, csi, string, string_escape };

    friend struct EmulatorCallbacks;
    bool scan_byte(char byte);
    void finish_sequence(char final_byte);
    void finish_csi(char final_byte);
    void kitty_keyboard(char leader, const std::vector<int>& numbers);
    void finish_string();
    void answer_sgr_status();
    void answer_termcap();
    bool pen_is_default() const;

    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermState* state_ = nullptr;
    Replies replies_;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    int mouse_property_ = 0;
    std::vector<int> kitty_flags_;
    int kitty_base_flags_ = 0;
    std::map<int, bool> private_modes_;
    std::string answers_;

    Scan scan_ = Scan::ground;
    std::string sequence_;
    char string_kind_ = 0;
};

}  // namespace e2e
