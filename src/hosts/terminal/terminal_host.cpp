// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host's life: started lazily at the first idle (help and data
// file messages need no terminal), idle in poll, presenting, handing the
// terminal to a program and taking it back, and the end.
#include "hosts/terminal/terminal_host.h"

#include "hosts/terminal/terminal_device.h"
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
#include <optional>

namespace terminal {

namespace {

// A terminal that never answers must not hold up the start by more than
// 100 ms, and waiting is not all the start-up costs.
constexpr int PROBE_MS = 90;
constexpr int CURSOR_REPORT_MS = 200;
// Kitty keyboard flags: disambiguate, event types, alternate keys, all keys.
constexpr const char* PUSH_KITTY_FLAGS = "\x1b[>15u";
constexpr const char* POP_KITTY_FLAGS = "\x1b[<u";
// Button presses, drags and all motion (the pointer follows), SGR coordinates.
constexpr const char* MOUSE_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* MOUSE_OFF = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Whether the terminal knows mouse reporting (DECRQM): answered before the
// device attributes, as the other queries are.
constexpr const char* MOUSE_QUERY = "\x1b[?1000$p";
// Pasted text comes marked, so that it is not taken for typing.
constexpr const char* PASTE_ON = "\x1b[?2004h";
constexpr const char* PASTE_OFF = "\x1b[?2004l";
// Kitty images outlive a cleared screen.
constexpr const char* DELETE_KITTY_IMAGES = "\x1b_Ga=d\x1b\\";
// Whatever a program may leave on: the alternate screen, mouse reporting of
// every kind, bracketed paste, application cursor keys and keypad, colours
// and attributes, a hidden cursor. Leaving the alternate screen restores a
// saved cursor, so the cursor is saved first: where no alternate screen is
// on, the cursor stays where the program left it.
constexpr const char* PROGRAM_MODES_OFF =
    "\x1b"
    "7\x1b[?1049l\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l"
    "\x1b[?2004l\x1b[?1l\x1b>\x1b[0m\x1b[?25h";
constexpr const char* NOTICE =
    "Please make this terminal at least 80 columns by 25 rows. Paused until then; keys typed now are ignored.";
// A pass that changed nothing, and this many before it, lets the host sleep
// until input: the launcher may take a pass or two to settle after a key.
constexpr int QUIET_PASSES_BEFORE_SLEEP = 2;

bool same_frame(const Frame& a, const Frame& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursor_column == b.cursor_column &&
           a.cursor_row == b.cursor_row && a.cursor_visible == b.cursor_visible;
}

std::string cursor_to(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// GNU screen with a mouse mode on holds a lone ESC back until the next key
// comes, and then sends both at once: there ESC and a key are two keys.
bool inside_gnu_screen() {
    const char* sty = std::getenv("STY");
    const char* term = std::getenv("TERM");
    bool screen_term = term != nullptr && std::strncmp(term, "screen", 6) == 0 && std::getenv("TMUX") == nullptr;
    return (sty != nullptr && *sty != '\0') || screen_term;
}

}  // namespace

TerminalHost::TerminalHost() {
    device::open_terminal();
    traits_ = read_terminal_traits(device::is_open() ? device::fd() : STDOUT_FILENO);
    options_.colours = traits_.colours;
    options_.utf8 = traits_.utf8;
    options_.erase_characters = traits_.erase_characters;
    options_.repeat_character = traits_.repeat_character;
    caps_.colours = traits_.colours;
    caps_.utf8 = traits_.utf8;
    caps_.erase_characters = traits_.erase_characters;
    decoder_.set_escape_prefix_is_alt(!inside_gnu_screen());
    // Without a terminal the menu cannot run at all; saying so at the first
    // idle is clearer than "Mouse not detected".
    pc::mouse_driver().installed = traits_.mouse || !device::is_open();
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

// Kitty keyboard flags, then the device attributes that every terminal
// answers: an answer to the first before the second means the protocol is
// there. The mouse and graphics queries go first so that their answers, if
// any, come before it too; tmux and GNU screen take any APC string as a
// title or a status line, so behind them the graphics query is not sent.
std::string TerminalHost::probe_queries() const {
    std::string queries = MOUSE_QUERY;
    if (!traits_.multiplexer) queries += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    return queries + true_colour_query() + "\x1b[?u\x1b[c";
}

// Whether the terminal keeps 24-bit colour: set one, ask for the pen
// (DECRQSS), set it back. Multiplexers hand DCS strings to the terminal
// outside, which may do more than they pass on, and the Linux console would
// print a DCS string; a terminal that says so already is not asked.
std::string TerminalHost::true_colour_query() const {
    const char* term = std::getenv("TERM");
    bool linux_console = term != nullptr && std::strncmp(term, "linux", 5) == 0;
    if (traits_.multiplexer || linux_console || traits_.colours == ColourMode::TrueColour) return "";
    return "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
}

void TerminalHost::probe() {
    probing_ = true;
    send(probe_queries());
    probe_sent_ms_ = clock_ms();
    uint64_t deadline = clock_ms() + PROBE_MS;
    while (!answered_attributes_) {
        uint64_t now = clock_ms();
        if (now >= deadline) break;
        wait_for_input(static_cast<int>(deadline - now));
    }
    probing_ = false;
    kitty_keyboard_ = answered_kitty_keyboard_;
    // terminfo speaks for the mouse only where the terminal does not.
    if (mouse_answer_) pc::mouse_driver().installed = *mouse_answer_;
}

void TerminalHost::enter_modes() {
    std::string modes;
    if (kitty_keyboard_) modes += PUSH_KITTY_FLAGS;
    mouse_reporting_ = pc::mouse_driver().installed;
    if (mouse_reporting_) modes += MOUSE_ON;
    modes += PASTE_ON;
    send(modes);
    update_restore_bytes();
}

void TerminalHost::leave_modes() {
    std::string modes = "\x1b[0m\x1b[?25h";
    modes += PASTE_OFF;
    if (mouse_reporting_) modes += MOUSE_OFF;
    if (kitty_keyboard_) modes += POP_KITTY_FLAGS;
    send(modes);
    // The restore bytes stay until the queue is out (hand_over_terminal):
    // should the link not take it in time, they go in its place.
}

// For a signal: cancel any sequence cut short (CAN), put the modes back and
// leave the cursor on a fresh line under the screen.
void TerminalHost::update_restore_bytes() {
    std::string bytes = "\x18\x1b[0m";
    if (caps_.kitty_images) bytes += DELETE_KITTY_IMAGES;
    bytes += PASTE_OFF;
    if (mouse_reporting_) bytes += MOUSE_OFF;
    if (kitty_keyboard_) bytes += POP_KITTY_FLAGS;
    bytes += "\x1b[?25h" + cursor_to(std::min(rows_, top_ + pc::TEXT_ROWS - 1), 1) + "\r\n";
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
    renderer_.configure(options_, left_, top_, columns_);
    present_due_ = true;
    if (started_) update_restore_bytes();
}

void TerminalHost::show_too_small_notice() {
    std::string text = NOTICE;
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    // Wrapped at spaces to the width there is.
    size_t width = static_cast<size_t>(std::max(columns_, 1));
    int row = 1;
    while (!text.empty() && row <= rows_) {
        size_t take = text.size() <= width ? text.size() : text.rfind(' ', width);
        if (take == std::string::npos || take == 0) take = std::min(width, text.size());
        out += cursor_to(row++, 1) + text.substr(0, take);
        text.erase(0, std::min(text.size(), take + (take < text.size() && text[take] == ' ' ? 1 : 0)));
    }
    send(out);
    notice_shown_ = true;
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
    if (display.video_mode == pc::VIDEO_MODE_GRAPHICS && !picture_may_go(display)) return;
    bool repaint = present_due_;
    present_due_ = false;
    presented_generation_ = display.generation;
    if (display.video_mode == pc::VIDEO_MODE_GRAPHICS) {
        // The whole terminal is cleared, as the text screens clear it, so
        // that nothing from before stays around the picture.
        std::string start = graphics_shown_ && !repaint ? "" : "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
        std::string picture = render_graphics(display, left_, top_, pc::TEXT_COLUMNS, pc::TEXT_ROWS, caps_);
        // Fade steps that the colour mode cannot tell apart cost nothing.
        if (!start.empty()) picture.insert(0, start);
        if (!start.empty() || picture != last_picture_) {
            send_frame(picture);
            picture_sent_ms_ = clock_ms();
        }
        last_picture_ = std::move(picture);
        graphics_shown_ = true;
        renderer_.invalidate();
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
    if (awaiting_ack_ && clock_ms() >= ack_deadline_ms_ && link_ready())
        any = true;                                             // no answer: the next frame may go
    if (hold_until_ms_ != 0 && clock_ms() >= hold_until_ms_) {  // the picture has settled: once
        hold_until_ms_ = 0;
        any = true;
    }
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
    if (!too_small_ && !input.empty()) queue_.add_read(input, clock_ms(), kitty_keyboard_, left_, top_);
}

void TerminalHost::take_answer(const InputEvent& event) {
    switch (event.kind) {
    case InputEvent::Kind::CursorReport:
        have_cursor_report_ = true;
        reported_column_ = event.column;
        reported_row_ = event.row;
        break;
    case InputEvent::Kind::DeviceAttributes:
        if (!probing_) {
            // On a slow link the probe's own answer may come after its
            // window: frames are paced from then on.
            answered_attributes_ = true;
            frame_shown();
            break;
        }
        answered_attributes_ = true;
        round_trip_ms_ = clock_ms() - probe_sent_ms_;
        caps_.sixel = std::find(event.values.begin(), event.values.end(), 4) != event.values.end();
        break;
    case InputEvent::Kind::KittyKeyboardFlags:
        if (probing_) answered_kitty_keyboard_ = true;
        break;
    case InputEvent::Kind::KittyGraphicsAnswer:
        if (probing_) caps_.kitty_images = event.ok;
        break;
    case InputEvent::Kind::ModeReport:
        // 0: mode unknown; 4: permanently off. Anything else can be set.
        if (probing_ && event.values[0] == 1000) mouse_answer_ = event.values[1] != 0 && event.values[1] != 4;
        break;
    case InputEvent::Kind::SgrStatus:
        if (probing_ && event.ok) {
            options_.colours = caps_.colours = ColourMode::TrueColour;
            renderer_.configure(options_, left_, top_, columns_);
        }
        break;
    case InputEvent::Kind::Key:
    case InputEvent::Kind::Mouse: break;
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
    delivered_in_pass_ = true;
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

// What the player would see, unchanged since the last end of a pass? The
// status line is rewritten every pass, so display memory's generation alone
// does not tell.
bool TerminalHost::screen_settled() {
    const pc::Display& display = pc::display();
    bool same = display.generation == settled_generation_;
    settled_generation_ = display.generation;
    if (display.video_mode != pc::VIDEO_MODE_TEXT) return same && settled_mode_ == display.video_mode;
    const pc::MouseDriver& mouse = pc::mouse_driver();
    Frame frame = compose_frame(display, pc::mouse_pointer_visible(), mouse.x, mouse.y);
    same = settled_mode_ == display.video_mode && same_frame(frame, settled_frame_);
    settled_frame_ = frame;
    settled_mode_ = display.video_mode;
    return same;
}

// Whether nothing can change until input comes: the last passes took no
// input, waited for no moment (an animation, an arrow's pause) and changed
// nothing on the screen, no key or button is down, and no key waits in the
// keyboard buffer (the menu reads one character a pass, and a question
// asked later must not find keys left from before).
bool TerminalHost::nothing_can_change(bool end_of_pass) {
    if (!end_of_pass) {
        timed_wait_in_pass_ = true;
        return false;
    }
    bool settled = screen_settled();
    bool quiet = settled && !timed_wait_in_pass_ && !delivered_in_pass_ && queue_.empty() && !queue_.holding() &&
                 !decoder_.deadline() && pc::keyboard_buffer_empty();
    timed_wait_in_pass_ = delivered_in_pass_ = false;
    quiet_passes_ = quiet ? quiet_passes_ + 1 : 0;
    return quiet_passes_ > QUIET_PASSES_BEFORE_SLEEP;
}

// How long poll may sleep: to the wake-up moment, or until input when
// nothing can change; never past an ESC's timeout, nor past a made-up
// release that this call could hand over.
int TerminalHost::poll_timeout(uint64_t wake_at_ms, bool until_input, bool boundary) const {
    std::optional<uint64_t> until;
    if (!until_input) until = wake_at_ms + paused_ms_;
    std::optional<uint64_t> ack = awaiting_ack_ ? std::optional<uint64_t>(ack_deadline_ms_) : std::nullopt;
    std::optional<uint64_t> settled = hold_until_ms_ != 0 ? std::optional<uint64_t>(hold_until_ms_) : std::nullopt;
    for (std::optional<uint64_t> deadline :
         {decoder_.deadline(), boundary ? queue_.deadline() : std::nullopt, ack, settled}) {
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
    if (pause_while_too_small()) return;
    present();
    bool until_input = nothing_can_change(end_of_pass);
    bool boundary = pass_boundary(end_of_pass);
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
    have_cursor_report_ = false;
    decoder_.forget_unfinished();
    decoder_.expect_cursor_report();
    send("\x1b[6n");
    uint64_t deadline = clock_ms() + CURSOR_REPORT_MS;
    while (!have_cursor_report_) {
        uint64_t now = clock_ms();
        if (now >= deadline) break;
        wait_for_input(static_cast<int>(deadline - now));
    }
    pc::Display& display = pc::display();
    if (have_cursor_report_) {
        display.cursor_column = std::clamp(reported_column_ - left_, 0, pc::TEXT_COLUMNS - 1);
        display.cursor_row = std::clamp(reported_row_ - top_, 0, pc::TEXT_ROWS - 1);
        pc::display_changed();
    }
    if (!too_small_) {
        const pc::MouseDriver& mouse = pc::mouse_driver();
        renderer_.assume_shown(compose_frame(display, pc::mouse_pointer_visible(), mouse.x, mouse.y));
        keep_program_output_ = true;
        present_due_ = true;
    }
}

// Rows up to the cursor as plain lines, for a terminal too small for the screen.
static std::string plain_lines(const pc::Display& display, bool utf8) {
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    int last_row = display.cursor_column > 0 ? display.cursor_row : display.cursor_row - 1;
    for (int row = 0; row <= last_row; ++row) {
        std::string line;
        int end = row == display.cursor_row ? display.cursor_column : pc::TEXT_COLUMNS;
        for (int column = 0; column < end; ++column) line += glyph_bytes(display.text[row][column].character, utf8);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        if (row < display.cursor_row) out += "\r\n";
    }
    return out;
}

void TerminalHost::present_final() {
    const pc::Display& display = pc::display();
    if (display.video_mode == pc::VIDEO_MODE_GRAPHICS) {
        send(std::string(caps_.kitty_images ? DELETE_KITTY_IMAGES : "") + "\x1b[0m" +
             cursor_to(std::min(rows_, top_ + pc::TEXT_ROWS - 1), 1) + "\r\n");
        return;
    }
    if (too_small_) {
        send(plain_lines(display, options_.utf8) + (display.cursor_column > 0 ? "\r\n" : ""));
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
