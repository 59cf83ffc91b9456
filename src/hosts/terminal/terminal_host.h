// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host: the emulated PC on the terminal the program runs in.
// Keys and the mouse come in through the input decoder and the input queue,
// the screen goes out through the diffing renderer (or the graphics
// presenter in graphics mode), and the terminal is put back as it was on
// every way out.
#pragma once

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/frame_pacer.h"
#include "hosts/terminal/idle_gate.h"
#include "hosts/terminal/input_decoder.h"
#include "hosts/terminal/input_queue.h"
#include "hosts/terminal/probe.h"
#include "hosts/terminal/screen_renderer.h"
#include "hosts/terminal/terminal_modes.h"
#include "pc/host.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace terminal {

class TerminalHost : public pc::Host {
public:
    // Reads the environment and terminfo and opens /dev/tty; sends nothing.
    TerminalHost();

    void idle(uint64_t wake_at_ms, bool end_of_pass) override;
    uint64_t now_ms() override;
    bool stdout_is_screen() override;
    void video_mode_changed() override;
    void before_program(const std::string& path, const std::vector<std::string>& arguments) override;
    void after_program() override;

    // At the very end: the last screen presented, the cursor where the
    // program left it (on a fresh line), and every mode put back.
    void finish() override;

private:
    void start();
    void probe();
    void enter_modes();
    void leave_modes();
    Modes modes() const { return {caps_.kitty_keyboard, mouse_reporting_}; }
    bool take_back_after_stop(bool modes_off);
    void update_restore_bytes();
    void update_size();
    void present();
    void present_picture(const pc::Display& display, bool repaint);
    void present_final();
    void show_too_small_notice();
    // Waits up to timeout_ms (-1: without end) for input or a resize;
    // decodes what came. Returns whether anything came.
    bool wait_for_input(int timeout_ms);
    void take_read(const std::vector<InputEvent>& events);
    void take_answer(const InputEvent& event);
    bool pass_boundary(bool end_of_pass) const;
    void deliver_step(bool boundary);
    void hand_over(const PcInput& input);
    bool nothing_can_change(bool end_of_pass);
    int poll_timeout(uint64_t wake_at_ms, bool until_input, bool boundary) const;
    bool pause_while_too_small();
    void send(const std::string& bytes);
    // The real clock; now_ms is the PC's, which stands still while paused.
    static uint64_t clock_ms();
    bool link_ready();
    void send_frame(const std::string& bytes);
    void hand_over_terminal();

    Capabilities caps_;
    Probe probe_;
    FramePacer pacer_;
    IdleGate idle_gate_;
    InputDecoder decoder_;
    InputQueue queue_;
    ScreenRenderer renderer_;

    bool started_ = false;
    bool finished_ = false;
    bool mouse_reporting_ = false;
    bool reading_during_wait_ = false;  // inside a pass's wait: see InputQueue::add_read
    // Where the terminal said its cursor is (cells from 1), after a program.
    struct CursorReport {
        int column = 0, row = 0;
    };
    std::optional<CursorReport> cursor_report_;

    int columns_ = 80, rows_ = 25;
    int left_ = 1, top_ = 1;  // where the screen's cell (1, 1) is
    bool too_small_ = false;
    bool notice_shown_ = false;
    uint64_t paused_ms_ = 0;  // how long the launcher stood paused, all told
    bool graphics_shown_ = false;
    std::string last_picture_;  // the graphics bytes last sent
    bool present_due_ = true;   // even if display memory did not change
    uint64_t presented_generation_ = 0;
    Frame last_frame_{};
    // After a program: the terminal keeps what it left until the next key.
    bool keep_program_output_ = false;
};

// Creates the host and installs it in the PC, which finishes it at exit;
// call before anything else registers an exit handler, so that it runs last.
void install_terminal_host();

}  // namespace terminal
