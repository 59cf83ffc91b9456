// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host's life: started lazily at the first idle (help and data
// file messages need no terminal), idle in poll, presenting, handing the
// terminal to a program and taking it back, and the end.
#include "hosts/terminal/terminal_host.h"

#include "hosts/terminal/graphics_presenter.h"
#include "hosts/terminal/terminal_device.h"
#include "hosts/terminal/terminal_modes.h"
#include "hosts/terminal/terminal_traits.h"
#include "hosts/terminal/too_small.h"
#include "pc/graphics_font.h"
#include "pc/pc.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace terminal {

namespace {

// A terminal that never answers must not hold up the start by more than
// 100 ms, and waiting is not all the start-up costs.
constexpr int PROBE_MS = 90;
constexpr int CURSOR_REPORT_MS = 200;
// How long the last bytes may take before a program gets the terminal or
// the launcher ends.
constexpr int DRAIN_MS = 30000;

std::string cursor_to(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

TerminalHost::TerminalHost() {
    device::open_terminal();
    caps_ = read_capabilities(device::is_open() ? device::fd() : STDOUT_FILENO);
    decoder_.set_escape_prefix_is_alt(!caps_.gnu_screen);
    // Without a terminal the menu cannot run at all; saying so at the first
    // idle is clearer than "Mouse not detected".
    pc::mouse_driver().installed = caps_.mouse || !device::is_open();
}

uint64_t TerminalHost::clock_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The PC's clock stands still while the launcher is paused.
uint64_t TerminalHost::now_ms() { return clock_ms() - paused_ms_; }

bool TerminalHost::stdout_is_screen() { return isatty(STDOUT_FILENO) != 0; }

// The 8x8 font is looked for among all the console fonts, which takes tens
// of milliseconds: done as graphics mode begins, while the picture is still
// black, rather than when the prompt is written at the fade's end.
void TerminalHost::video_mode_changed() {
    if (pc::display().video_mode == pc::VIDEO_MODE_GRAPHICS) pc::graphics_font();
    present_due_ = true;
}

void TerminalHost::send(const std::string& bytes) {
    if (!bytes.empty()) device::queue_output(bytes);
}

// The display is state, not a stream: while a frame is still on its way,
// later changes wait, and only the newest state goes once the link can take
// more, so that the launcher's clock never waits for the link.
bool TerminalHost::link_ready() { return pacer_.link_ready(clock_ms(), device::queued_output() > 0); }

void TerminalHost::send_frame(const std::string& bytes) {
    if (bytes.empty()) return;
    send(bytes);
    std::string query = pacer_.answer_query();
    if (query.empty()) return;
    send(query);
    pacer_.frame_sent(clock_ms(), bytes.size());
}

// Everything out, and the last frame's answer read, so that it reaches
// neither a program nor the shell; then the terminal's own settings.
void TerminalHost::hand_over_terminal() {
    // When the link did not take it all, the frame's answer may never come.
    if (!device::drain_output(DRAIN_MS)) pacer_.give_up_answer();
    device::set_restore_bytes("");
    while (std::optional<uint64_t> deadline = pacer_.answer_deadline()) {
        uint64_t now = clock_ms();
        if (now >= *deadline) break;
        wait_for_input(static_cast<int>(*deadline - now));
    }
    pacer_.give_up_answer();
    device::leave_raw_mode();
}

void TerminalHost::start() {
    if (started_) return;
    if (!device::is_open()) {
        std::fflush(stdout);
        std::fputs("brk2lnch: the menu needs a terminal, and /dev/tty cannot be opened\n", stderr);
        _exit(1);
    }
    started_ = true;
    device::install_signal_handlers();
    device::enter_raw_mode();
    update_size();
    probe();
    enter_modes();
}

// The queries, and their answers for up to PROBE_MS; answers that come
// later go to the frame pacer.
void TerminalHost::probe() {
    if (caps_.utf8) decoder_.expect_cursor_report();
    send(probe_.queries(caps_));
    uint64_t sent_ms = clock_ms();
    probe_.sent(sent_ms);
    uint64_t deadline = clock_ms() + PROBE_MS;
    while (!probe_.answered()) {
        uint64_t now = clock_ms();
        if (now >= deadline) break;
        wait_for_input(static_cast<int>(deadline - now));
    }
    probe_.stop();
    probe_.complete(caps_);
    renderer_.configure(caps_, left_, top_, columns_);
    if (probe_.answered()) {
        pacer_.terminal_answers(probe_.round_trip_ms());
    } else {
        pacer_.probe_unanswered(sent_ms);
    }
    // terminfo speaks for the mouse only where the terminal does not.
    if (probe_.mouse_answer()) pc::mouse_driver().installed = *probe_.mouse_answer();
}

void TerminalHost::enter_modes() {
    mouse_reporting_ = pc::mouse_driver().installed;
    send(modes_on(modes()));
    update_restore_bytes();
}

void TerminalHost::leave_modes() {
    send(modes_off(modes()));
    // The restore bytes stay until the queue is out (hand_over_terminal):
    // should the link not take it in time, they go in its place.
}

void TerminalHost::update_restore_bytes() {
    std::string bytes = restore_bytes(modes(), caps_.kitty_images, std::min(rows_, top_ + pc::TEXT_ROWS - 1));
    // A frame cut short may have left the alternate character set on.
    if (!caps_.utf8) bytes.insert(1, caps_.line_graphics.end);
    device::set_restore_bytes(bytes);
}

// Top left, the way the DOS screen was: what the launcher leaves behind ends
// where its cursor is, and the shell's prompt follows.
void TerminalHost::update_size() {
    int columns = 80, rows = 25;
    device::size(columns, rows);
    columns_ = columns;
    rows_ = rows;
    // The picture keeps the VGA screen's shape only if the cells' shape is known.
    int width = 0, height = 0;
    if (!device::cell_pixels(width, height)) width = height = 0;
    caps_.cell_width_px = width;
    caps_.cell_height_px = height;
    too_small_ = columns < pc::TEXT_COLUMNS || rows < pc::TEXT_ROWS;
    notice_shown_ = false;
    renderer_.configure(caps_, left_, top_, columns_);
    present_due_ = true;
    if (started_) update_restore_bytes();
}

void TerminalHost::show_too_small_notice() {
    send(too_small_notice(columns_, rows_));
    notice_shown_ = true;
}

void TerminalHost::present_picture(const pc::Display& display, bool repaint) {
    // The whole terminal is cleared, as the text screens clear it, so
    // that nothing from before stays around the picture.
    std::string start = graphics_shown_ && !repaint ? "" : "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    // On a link of unknown speed the first picture is the cheapest one, all
    // black: a fade's first steps cost as much as the full picture, and a
    // slow link would carry them long after they are gone. The display's
    // own state follows as soon as the link allows.
    bool black_first = !graphics_shown_ && !pacer_.link_known();
    std::unique_ptr<pc::Display> black;
    if (black_first) {
        black = std::make_unique<pc::Display>(display);
        std::memset(black->dac, 0, sizeof black->dac);
        present_due_ = true;
    }
    std::string picture =
        render_graphics(black_first ? *black : display, left_, top_, pc::TEXT_COLUMNS, pc::TEXT_ROWS, caps_);
    // Fade steps that the colour mode cannot tell apart cost nothing.
    if (!start.empty()) picture.insert(0, start);
    if (!start.empty() || picture != last_picture_) {
        send_frame(picture);
        pacer_.picture_sent(clock_ms(), picture.size());
    }
    last_picture_ = std::move(picture);
    graphics_shown_ = true;
    renderer_.invalidate();
}

void TerminalHost::present() {
    const pc::Display& display = pc::display();
    if (too_small_) {
        if (!notice_shown_) show_too_small_notice();
        renderer_.invalidate();
        return;
    }
    if (!present_due_ && display.generation == presented_generation_) return;
    if (!link_ready()) return;
    bool graphics = display.video_mode == pc::VIDEO_MODE_GRAPHICS;
    if (graphics && !pacer_.picture_may_go(display.generation, clock_ms())) return;
    bool repaint = present_due_;
    present_due_ = false;
    presented_generation_ = display.generation;
    if (graphics) {
        present_picture(display, repaint);
        return;
    }
    if (graphics_shown_) {
        if (caps_.kitty_images) send(DELETE_KITTY_IMAGES);
        graphics_shown_ = false;
        renderer_.invalidate();
    }
    // The status line is rewritten every pass: most generations change nothing.
    const pc::MouseDriver& mouse = pc::mouse_driver();
    Frame frame = compose_frame(display, pc::mouse_pointer_visible(), mouse.x, mouse.y);
    if (!repaint && same_frame(frame, last_frame_)) return;
    last_frame_ = frame;
    send_frame(renderer_.render(frame));
}

bool TerminalHost::wait_for_input(int timeout_ms) {
    short output = device::queued_output() > 0 ? POLLOUT : 0;
    pollfd fds[2] = {{device::fd(), static_cast<short>(POLLIN | output), 0}, {device::wake_fd(), POLLIN, 0}};
    int ready = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms < 0 ? -1 : timeout_ms);
    // A signal's handler may have changed what is to be shown.
    bool any = ready < 0 && errno == EINTR;
    bool modes_off = false;
    if (device::take_continued(modes_off) && take_back_after_stop(modes_off)) any = true;
    if (ready > 0 && (fds[0].revents & POLLOUT)) {
        device::flush_output();
        if (link_ready()) any = true;  // the newest state may go now
    }
    if (ready > 0 && (fds[1].revents & POLLIN) && device::take_resize()) {
        update_size();
        any = true;
    }
    std::vector<InputEvent> events;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[4096];
        int got = device::read_some(buffer, sizeof buffer);
        if (got < 0) {
            // The terminal is gone (hung up): nothing more can be shown or typed.
            std::fflush(stdout);
            _exit(1);
        }
        decoder_.feed(std::string_view(buffer, static_cast<size_t>(got)), clock_ms(), events);
        any = any || got > 0;
    }
    decoder_.expire(clock_ms(), events);
    take_read(events);
    std::optional<uint64_t> answer_due = pacer_.answer_deadline();
    if (answer_due && clock_ms() >= *answer_due && link_ready()) any = true;  // no answer: the next frame may go
    std::optional<uint64_t> frame_due = pacer_.frame_due();
    if (frame_due && clock_ms() >= *frame_due && link_ready()) any = true;
    if (pacer_.take_hold_over(clock_ms())) any = true;  // the picture has settled: once
    return any || !events.empty();
}

// The keys and mouse reports of one read go to the queue together, so that
// it can tell keys sent together from a key held; while paused they are
// dropped.
void TerminalHost::take_read(const std::vector<InputEvent>& events) {
    std::vector<InputEvent> input;
    for (const InputEvent& event : events) {
        if (event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::Mouse) {
            if (event.kind == InputEvent::Kind::Key || mouse_reporting_) input.push_back(event);
        } else {
            take_answer(event);
        }
    }
    if (!too_small_ && !input.empty())
        queue_.add_read(input, clock_ms(), caps_.kitty_keyboard, left_, top_, reading_during_wait_);
}

// A device attributes answer after the probe's window is a frame's.
void TerminalHost::take_answer(const InputEvent& event) {
    if (probe_.probing()) {
        probe_.take(event, clock_ms());
    } else if (event.kind == InputEvent::Kind::CursorReport) {
        cursor_report_ = CursorReport{event.column, event.row};
    } else if (event.kind == InputEvent::Kind::DeviceAttributes) {
        pacer_.frame_answered(clock_ms());
    }
}

// Made-up releases need pacing only while a program watches make and break
// codes on interrupt 9; for the BIOS's own handler only the buffer counts,
// and keys typed during a pause must reach it as they would on the PC.
bool TerminalHost::pass_boundary(bool end_of_pass) const {
    return end_of_pass || pc::get_interrupt_vector(9) == pc::bios_keyboard_handler;
}

void TerminalHost::deliver_step(bool boundary) {
    std::vector<PcInput> step = queue_.next_step(boundary, clock_ms());
    if (step.empty()) return;
    idle_gate_.delivered();
    // A key ends the view of what the program left (the pointer moving does not).
    bool key_pressed =
        std::any_of(step.begin(), step.end(), [](const PcInput& input) { return input.kind == PcInput::Kind::Press; });
    if (keep_program_output_ && key_pressed) {
        keep_program_output_ = false;
        renderer_.invalidate();
        present_due_ = true;
    }
    for (const PcInput& input : step) hand_over(input);
}

void TerminalHost::hand_over(const PcInput& input) {
    switch (input.kind) {
    case PcInput::Kind::Press: pc::press_key(input.key, input.modifiers); break;
    case PcInput::Kind::Release: pc::release_key(input.key); break;
    case PcInput::Kind::Mouse: pc::mouse_input(input.x, input.y, input.buttons); break;
    }
}

// Whether nothing can change until input comes (the idle gate says): the
// screen as the player sees it, and whether any input is pending.
bool TerminalHost::nothing_can_change(bool end_of_pass) {
    if (!end_of_pass) {
        idle_gate_.timed_wait();
        return false;
    }
    const pc::Display& display = pc::display();
    PassView view{display.generation, display.video_mode, nullptr};
    Frame frame;
    if (display.video_mode == pc::VIDEO_MODE_TEXT) {
        const pc::MouseDriver& mouse = pc::mouse_driver();
        frame = compose_frame(display, pc::mouse_pointer_visible(), mouse.x, mouse.y);
        view.text_frame = &frame;
    }
    bool input_pending =
        !queue_.empty() || queue_.holding() || decoder_.deadline().has_value() || !pc::keyboard_buffer_empty();
    return idle_gate_.end_of_pass(view, input_pending);
}

// How long poll may sleep: to the wake-up moment, or until input when
// nothing can change; never past an ESC's timeout, nor past a made-up
// release that this call could hand over.
int TerminalHost::poll_timeout(uint64_t wake_at_ms, bool until_input, bool boundary) const {
    std::optional<uint64_t> until;
    if (!until_input) until = wake_at_ms + paused_ms_;
    for (std::optional<uint64_t> deadline : {decoder_.deadline(), boundary ? queue_.deadline() : std::nullopt,
                                             pacer_.answer_deadline(), pacer_.frame_due(), pacer_.picture_hold()}) {
        if (deadline) until = until ? std::min(*until, *deadline) : *deadline;
    }
    if (!until) return -1;
    uint64_t now = clock_ms();
    return *until > now ? static_cast<int>(std::min<uint64_t>(*until - now, 60000)) : 0;
}

// Too small a terminal pauses the launcher: nothing reaches the PC, its
// clock stands still, and the host sleeps until a resize makes room. Then
// the whole screen is repainted and the launcher goes on where it stood.
bool TerminalHost::pause_while_too_small() {
    if (!too_small_) return false;
    uint64_t paused_at = clock_ms();
    std::vector<PcInput> releases = queue_.let_go();
    while (too_small_) {
        present();
        wait_for_input(-1);
    }
    paused_ms_ += clock_ms() - paused_at;
    for (const PcInput& input : releases) hand_over(input);
    present();
    return true;
}

// Present, then sleep in poll until input, a resize, the wake-up moment or
// the ESC timeout; input goes to the PC one step per call.
void TerminalHost::idle(uint64_t wake_at_ms, bool end_of_pass) {
    start();
    queue_.idle_call(end_of_pass);
    if (pause_while_too_small()) return;
    present();
    bool until_input = nothing_can_change(end_of_pass);
    bool boundary = pass_boundary(end_of_pass);
    // Only for the reads of this call: the probe and a program's end read too.
    struct DuringWait {
        bool& flag;
        ~DuringWait() { flag = false; }
    } during_wait{reading_during_wait_};
    reading_during_wait_ = !boundary;
    if (queue_.ready(boundary, clock_ms())) {
        wait_for_input(0);
        deliver_step(boundary);
        return;
    }
    for (;;) {
        bool any = wait_for_input(poll_timeout(wake_at_ms, until_input, boundary));
        if (pause_while_too_small()) return;
        if (queue_.ready(boundary, clock_ms())) {
            deliver_step(boundary);
            return;
        }
        if (any) present();  // a resize repaints at once, even in a long pause
        if (!until_input && now_ms() >= wake_at_ms) return;
    }
}

// Continued after a stop: whatever the shell did to the screen meanwhile is
// painted over, the modes go on again (raw mode is already back), and the
// size is read again. Returns true: something to present.
// Modes that are still on are not entered again: the kitty keyboard flags
// are a stack, and a second push would outlive the launcher.
bool TerminalHost::take_back_after_stop(bool modes_off) {
    if (modes_off) enter_modes();
    update_size();
    renderer_.invalidate();
    graphics_shown_ = false;
    keep_program_output_ = false;
    present_due_ = true;
    return true;
}

// The program starts where the display's cursor is, shown or not, as it
// would on the PC.
void TerminalHost::before_program(const std::string&, const std::vector<std::string>&) {
    start();
    present();
    const pc::Display& display = pc::display();
    if (!too_small_ && display.video_mode == pc::VIDEO_MODE_TEXT) {
        const pc::MouseDriver& mouse = pc::mouse_driver();
        Frame frame = compose_frame(display, pc::mouse_pointer_visible(), mouse.x, mouse.y);
        frame.cursor_visible = true;
        send(renderer_.render(frame));
        present_due_ = true;
    }
    leave_modes();
    hand_over_terminal();
}

// The program may have written anything anywhere and left any mode on: put
// the modes back, keep what it wrote on the screen, take the cursor from
// where the terminal says it is, and repaint fully at the next key.
void TerminalHost::after_program() {
    device::enter_raw_mode();
    send(PROGRAM_MODES_OFF);
    enter_modes();
    int columns = columns_, rows = rows_;
    device::size(columns, rows);
    if (columns != columns_ || rows != rows_) update_size();
    cursor_report_.reset();
    decoder_.forget_unfinished();
    decoder_.expect_cursor_report();
    send("\x1b[6n");
    uint64_t deadline = clock_ms() + CURSOR_REPORT_MS;
    while (!cursor_report_) {
        uint64_t now = clock_ms();
        if (now >= deadline) break;
        wait_for_input(static_cast<int>(deadline - now));
    }
    pc::Display& display = pc::display();
    if (cursor_report_) {
        display.cursor_column = std::clamp(cursor_report_->column - left_, 0, pc::TEXT_COLUMNS - 1);
        display.cursor_row = std::clamp(cursor_report_->row - top_, 0, pc::TEXT_ROWS - 1);
        pc::display_changed();
    }
    if (!too_small_) {
        const pc::MouseDriver& mouse = pc::mouse_driver();
        renderer_.assume_shown(compose_frame(display, pc::mouse_pointer_visible(), mouse.x, mouse.y));
        keep_program_output_ = true;
        present_due_ = true;
    }
}

void TerminalHost::present_final() {
    const pc::Display& display = pc::display();
    if (display.video_mode == pc::VIDEO_MODE_GRAPHICS) {
        send(std::string(caps_.kitty_images ? DELETE_KITTY_IMAGES : "") + "\x1b[0m" +
             cursor_to(std::min(rows_, top_ + pc::TEXT_ROWS - 1), 1) + "\r\n");
        return;
    }
    if (too_small_) {
        send(plain_lines(display, caps_.utf8) + (display.cursor_column > 0 ? "\r\n" : ""));
        return;
    }
    const pc::MouseDriver& mouse = pc::mouse_driver();
    Frame frame = compose_frame(display, pc::mouse_pointer_visible(), mouse.x, mouse.y);
    frame.cursor_visible = true;
    renderer_.show_plain_in_default_colours();
    std::string out = renderer_.render(frame);
    if (frame.cursor_column > 0) out += "\r\n";  // the prompt starts a line of its own
    send(out + "\x1b[0m");
}

void TerminalHost::finish() {
    if (finished_) return;
    finished_ = true;
    if (!started_) {
        // Help and messages that went to the screen, never through idle.
        if (!device::is_open() || !stdout_is_screen()) return;
        update_size();
        present_final();
        hand_over_terminal();
        return;
    }
    present_final();
    leave_modes();
    hand_over_terminal();
}

void install_terminal_host() {
    static TerminalHost host;
    pc::install_host(&host);
}

}  // namespace terminal
