// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/program_output.h"

#include "hosts/window/program_text.h"
#include "pc/teletype.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace window {

namespace {

// After the program ended, a child it left behind may hold the pipe open:
// its output is taken only while it keeps coming, and never for longer than
// LINGER_LIMIT_MS, so that a child that goes on writing cannot hold the
// launcher.
constexpr int LINGER_MS = 50;
constexpr auto LINGER_LIMIT = std::chrono::milliseconds(250);

void restore(int saved, int fd) {
    if (saved < 0) return;
    dup2(saved, fd);
    close(saved);
}

}  // namespace

ProgramOutput::~ProgramOutput() {
    if (reader_.joinable()) take_output();
}

bool ProgramOutput::catch_output() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    saved_output_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    saved_error_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // dup2 clears close-on-exec: the program inherits the write end as 1 and 2.
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    read_end_ = ends[0];
    output_.clear();
    program_ended_ = false;
    reader_ = std::thread(&ProgramOutput::drain, this);
    return true;
}

void ProgramOutput::drain() {
    char block[4096];
    std::chrono::steady_clock::time_point give_up{};
    for (;;) {
        pollfd ready = {read_end_, POLLIN, 0};
        int got = poll(&ready, 1, LINGER_MS);
        if (program_ended_) {
            auto now = std::chrono::steady_clock::now();
            if (give_up == std::chrono::steady_clock::time_point{}) give_up = now + LINGER_LIMIT;
            if (got == 0 || now >= give_up) return;
        }
        if (got <= 0) continue;
        ssize_t bytes = read(read_end_, block, sizeof block);
        if (bytes <= 0) return;  // every writer is gone
        output_.append(block, static_cast<size_t>(bytes));
        if (output_.size() > 2 * OUTPUT_LIMIT) output_.erase(0, output_.size() - OUTPUT_LIMIT);
    }
}

std::string ProgramOutput::take_output() {
    restore(saved_output_, STDOUT_FILENO);
    restore(saved_error_, STDERR_FILENO);
    saved_output_ = saved_error_ = -1;
    program_ended_ = true;
    if (reader_.joinable()) reader_.join();
    if (read_end_ >= 0) close(read_end_);
    read_end_ = -1;
    if (output_.size() > OUTPUT_LIMIT) output_.erase(0, output_.size() - OUTPUT_LIMIT);
    return std::move(output_);
}

void write_onto_screen(std::string_view bytes) {
    for (ScreenByte shown : screen_text_of(bytes)) {
        // A Linux program ends a line with LF alone; a terminal's line
        // discipline would send it as CR LF.
        if (shown.byte == '\n') pc::console_device_output('\r', shown.attribute);
        pc::console_device_output(shown.byte, shown.attribute);
    }
    pc::display_changed();
}

}  // namespace window

namespace window {

void show_program_output(std::string_view bytes, bool to_file) {
    write_onto_screen(bytes);
    if (!to_file) return;
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace window
