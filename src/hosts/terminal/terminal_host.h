// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host: the emulated PC on the terminal the program runs in.
// Keys and the mouse come in through the input decoder and the input queue,
// the screen goes out through the diffing renderer (or the graphics
// presenter in graphics mode), and the terminal is put back as it was on
// every way out.
#pragma once

#include "hosts/terminal/graphics_presenter.h"
#include "hosts/terminal/input_decoder.h"
#include "hosts/terminal/input_queue.h"
#include "hosts/terminal/screen_renderer.h"
#include "hosts/terminal/terminal_traits.h"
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
    std::string probe_queries() const;
    std::string true_colour_query() const;
    void enter_modes();
    void leave_modes();
    bool take_back_after_stop(bool modes_off);
    void update_restore_bytes();
    void update_size();
    void present();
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
    bool screen_settled();
    bool nothing_can_change(bool end_of_pass);
    int poll_timeout(uint64_t wake_at_ms, bool until_input, bool boundary) const;
    bool pause_while_too_small();
    void send(const std::string& bytes);
    // The real clock; now_ms is the PC's, which stands still while paused.
    static uint64_t clock_ms();
    bool link_ready();
    void send_frame(const std::string& bytes);
    void frame_shown();
    void hand_over_terminal();
    bool picture_may_go(const pc::Display& display);

    TerminalTraits traits_;
    GraphicsCaps caps_;
    RenderOptions options_;
    InputDecoder decoder_;
    InputQueue queue_;
    ScreenRenderer renderer_;

    bool started_ = false;
    bool finished_ = false;
    bool probing_ = false;
    bool answered_attributes_ = false;
    bool answered_kitty_keyboard_ = false;
    bool awaiting_ack_ = false;  // a frame's device attributes query is unanswered
    uint64_t ack_deadline_ms_ = 0;
    uint64_t frame_sent_ms_ = 0;
    size_t frame_bytes_ = 0;
    double link_ms_per_byte_ = 0;  // as the last answered frame went; 0: fast
    uint64_t probe_sent_ms_ = 0;
    uint64_t round_trip_ms_ = 0;  // the quickest answer yet
    uint64_t seen_generation_ = 0, last_change_ms_ = 0;
    uint64_t hold_until_ms_ = 0;  // a picture waits for the display to settle
    uint64_t picture_sent_ms_ = 0;
    bool kitty_keyboard_ = false;  // flags pushed: releases are reported
    bool mouse_reporting_ = false;
    bool have_cursor_report_ = false;
    std::optional<bool> mouse_answer_;  // what the terminal said of mouse reporting
    int reported_column_ = 0, reported_row_ = 0;

    int columns_ = 80, rows_ = 25;
    int left_ = 1, top_ = 1;  // where the screen's cell (1, 1) is
    bool too_small_ = false;
    bool notice_shown_ = false;
    bool graphics_shown_ = false;
    std::string last_picture_;  // the graphics bytes last sent
    bool present_due_ = true;   // even if display memory did not change
    uint64_t presented_generation_ = 0;
    Frame last_frame_{};
    // After a program: the terminal keeps what it left until the next key.
    bool keep_program_output_ = false;

    // Telling passes that change nothing, so that idle can sleep until input.
    bool timed_wait_in_pass_ = false;
    bool delivered_in_pass_ = false;
    int quiet_passes_ = 0;
    uint64_t settled_generation_ = 0;
    uint8_t settled_mode_ = 0;
    Frame settled_frame_{};
    uint64_t paused_ms_ = 0;  // how long the launcher stood paused, all told
};

// Creates the host and installs it in the PC, which finishes it at exit;
// call before anything else registers an exit handler, so that it runs last.
void install_terminal_host();

}  // namespace terminal
