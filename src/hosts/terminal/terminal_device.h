// SPDX-License-Identifier: GPL-2.0-or-later
// The controlling terminal, /dev/tty (so that standard output may go to a
// file or a pipe), its modes, and the signals that must not leave it in a
// mess. One terminal per process, so these are free functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace terminal::device {

// Opens /dev/tty; false when the process has no terminal.
bool open_terminal();
bool is_open();
int fd();

// Columns and rows; false when the terminal does not say.
bool size(int& columns, int& rows);
// The size of one cell in pixels; false when the terminal does not say
// (many report 0 pixels).
bool cell_pixels(int& width, int& height);

// Raw mode: no echo, no line editing, no signals from keys, no output
// processing. The terminal's own settings are saved the first time.
void enter_raw_mode();
// The saved settings again.
void leave_raw_mode();

// Output never blocks: what the terminal cannot take yet waits in a queue,
// and flush_output sends more of it when poll says the terminal can take
// more. After a hang-up the bytes are dropped.
void queue_output(std::string_view bytes);
void flush_output();
size_t queued_output();
// The queue written out, waiting while the terminal is slow, for at most
// timeout_ms; what is left after that is dropped, and the restore bytes go
// in its place. Returns whether all of it went.
bool drain_output(int timeout_ms);
// Reads what is there, at most `capacity` bytes; 0 when nothing is there,
// -1 when the terminal is gone.
int read_some(char* buffer, int capacity);

// The bytes that undo the modes the host set (mouse reporting, keyboard
// protocol, hidden cursor, colours); written, with the saved settings put
// back, when a signal ends the program.
void set_restore_bytes(const std::string& bytes);
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals restore the
// terminal and then take their default course; SIGWINCH wakes wake_fd().
// SIGTSTP gives the terminal back (the restore bytes, the saved settings)
// and stops; when continued, raw mode is back and wake_fd() wakes.
void install_signal_handlers();
// After a stop: whether the terminal was taken again since the last call,
// so that the host repaints everything; and whether its modes were put back
// before (a SIGSTOP, or a SIGCONT without a stop, leaves them on).
bool take_continued(bool& modes_were_given_back);

// Readable after a SIGWINCH; take_resize empties it and tells whether one came.
int wake_fd();
bool take_resize();

}  // namespace terminal::device
