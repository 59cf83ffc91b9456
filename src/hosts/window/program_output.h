// SPDX-License-Identifier: GPL-2.0-or-later
// A program's standard output and error while it runs, caught in a pipe and
// then put on the text screen, as a DOS program's output stayed on the
// screen the launcher comes back to.
#pragma once

#include "pc/pc.h"

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace window {

class ProgramOutput {
public:
    ~ProgramOutput();
    // Puts a pipe in the place of standard output and error (the program
    // inherits it); a thread drains it, so the program never waits on a
    // full pipe. False when no pipe could be made: the program then writes
    // where the launcher writes.
    bool catch_output();
    // Puts standard output and error back and returns what the program (and
    // anything it left running, for a moment) wrote; at most the last
    // OUTPUT_LIMIT bytes, more than a screen holds.
    std::string take_output();

    static constexpr size_t OUTPUT_LIMIT = 1 << 16;

private:
    void drain();

    int read_end_ = -1;
    int saved_output_ = -1, saved_error_ = -1;
    std::thread reader_;
    std::atomic<bool> program_ended_{false};
    std::string output_;
};

// Writes the output at the cursor by DOS's console device (pc/teletype.h),
// as the text screen shows it (program_text.h): CR, LF, BS, TAB and BEL act,
// LF as CR LF since a Linux program ends its lines so; UTF-8 shows as code
// page 437 glyphs and SGR sequences as colours.
void write_onto_screen(std::string_view bytes);

// What a program wrote, onto the text screen and, with `to_file`, to
// standard output as well: a log or a pipe keeps the game's lines.
void show_program_output(std::string_view bytes, bool to_file);

}  // namespace window
