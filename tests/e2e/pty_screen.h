// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a program - by default the shipped launcher - in a pseudo-terminal
// whose output a real terminal emulator (libvterm) interprets, so that tests
// and benchmarks see what a player would see and can type and click as a
// player would.
//
// Screen positions are column then row, both counted from 1, as the
// launcher's own screen map counts them.
//
//     e2e::Launch launch;
//     launch.arguments = {"-skip"};
//     launch.directory = dir.path();
//     e2e::PtyScreen screen(launch);
//     ASSERT_TRUE(screen.wait_for_text(4, 17, "Warp to level: 1")) << screen.describe();
//     screen.send(e2e::keys::down);
//
// Nothing here knows the launcher: it is a terminal with a program in it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// The shipped binary this build made.
inline constexpr const char* launcher_binary = BRK2LNCH_BINARY;

// What the emulated terminal answers to the queries a program sends. By
// default it answers nothing, like a terminal that knows none of them.
struct Replies {
    bool device_attributes = false;                   // CSI c and CSI > c
    int device_attributes_answers = -1;               // how many of those are answered; -1: all
    bool cursor_position = false;                     // CSI 6 n
    bool kitty_keyboard = false;                      // CSI ? u; keeps the stack of pushed flags either way
    bool kitty_graphics = false;                      // APC G ... a=q ... : "OK"
    bool mode_reports = false;                        // CSI ? n $ p, for the mouse modes
    bool sgr_status = false;                          // DECRQSS for SGR (DCS $ q m ST): the pen's background
    std::string termcap_colours;                      // XTGETTCAP's "colors" answer ("256"); empty: none
    std::string primary_attributes = "\x1b[?62;22c";  // 22: colour; no 4, so no sixel
    // false: every byte shows as a cell of its own, as on a terminal
    // without UTF-8 (so its cursor goes one cell a byte).
    bool shows_utf8 = true;

    static Replies none() { return {}; }
    // An xterm-like terminal without the kitty protocols.
    static Replies xterm();
    // A terminal speaking the kitty keyboard and graphics protocols.
    static Replies kitty();
};

struct Launch {
    std::string program = launcher_binary;  // a relative path counts from the caller's directory
    std::vector<std::string> arguments;     // program name not included
    std::string directory = ".";            // the working directory; must exist
    int columns = 80;
    int rows = 25;
    int cell_width_px = 0;  // the cell size the terminal reports; 0: none, as many do
    int cell_height_px = 0;
    // The link's speed towards the terminal in bytes a second, as a slow
    // line would carry it; 0: as fast as the program writes.
    int link_bytes_per_second = 0;
    // The slow link delivers its bytes in pieces of this many (a serial
    // line's buffer), each once the link has carried it; 0: byte by byte.
    int link_piece_bytes = 0;
    // How much later the terminal's answers reach the program, as from a
    // terminal far away (ssh); 0: at once.
    int answer_delay_ms = 0;
    std::string term = "xterm-256color";
    // Laid over the base environment: TERM, LANG=C.UTF-8, PATH, HOME (the
    // working directory). An empty value removes the variable.
    std::map<std::string, std::string> environment;
    Replies replies;
    std::string stdout_path;  // a file for standard output; empty: the terminal
};

// A colour as the terminal shows it. Indexed colours 0-15 resolve to the
// 16 VGA colours (ANSI order: index 3 is brown 0xAA5500), the default
// foreground to light grey and the default background to black.
struct Colour {
    bool is_default = false;  // the terminal's default colour was in force
    int index = -1;           // the palette index when sent indexed, else -1
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    uint32_t rgb() const { return (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue; }
    // The VGA colour number (0 black, 1 blue, ..., 14 yellow, 15 white)
    // whose RGB this is, or whose nearest 256-colour entry (16-255) this
    // is; else -1.
    int vga() const;
};

struct Cell {
    std::string text;  // UTF-8; " " for an empty cell
    Colour foreground;
    Colour background;
    bool bold = false;
    bool reverse = false;
    // The colours seen, reverse video applied.
    Colour shown_foreground() const { return reverse ? background : foreground; }
    Colour shown_background() const { return reverse ? foreground : background; }
};

struct Position {
    int column = 0;
    int row = 0;
    bool operator==(const Position&) const = default;
};

// The terminal's modes as the program's output left them.
struct Modes {
    bool cursor_visible = true;
    bool alternate_screen = false;
    int mouse_reporting = 0;                // 0 off, else the highest of 1000, 1002, 1003 in force
    bool sgr_mouse = false;                 // 1006
    bool pen_is_default = true;             // colours and attributes of the next text
    std::vector<int> kitty_keyboard_flags;  // the pushed stack, top last
    std::map<int, bool> private_modes;      // every DEC private mode the program set or reset
};

// The line discipline of the terminal, which raw mode changes.
struct LineDiscipline {
    bool canonical = true;
    bool echo = true;
    bool signals = true;
};

struct ExitStatus {
    bool exited = false;  // ended by exit; else killed by `signal`
    int code = -1;
    int signal = 0;
};

class Emulator;

class PtyScreen {
public:
    explicit PtyScreen(const Launch& launch);
    ~PtyScreen();  // kills the program if it still runs
    PtyScreen(const PtyScreen&) = delete;
    PtyScreen& operator=(const PtyScreen&) = delete;

    // Input, as the terminal would deliver typed bytes.
    void send(std::string_view bytes);
    // A left-button press on a cell, held as a hand holds it, then released.
    void click(int column, int row, Milliseconds hold = 50ms);
    // Changes the window size; the program gets SIGWINCH.
    void resize(int columns, int rows);
    void signal(int signal_number);

    // Output. Each of these reads and interprets what the program sends
    // while it waits; they return false (or nothing) on timeout. The waits
    // for a state allow what a loaded machine with sanitizers may need: a
    // wait that should fail names its own, shorter limit.
    void pump(Milliseconds duration);
    bool wait_until(const std::function<bool(const PtyScreen&)>& condition, Milliseconds timeout = 30000ms);
    bool wait_for_text(int column, int row, std::string_view text, Milliseconds timeout = 30000ms);
    // Until nothing has arrived for `quiet`.
    bool wait_quiet(Milliseconds quiet = 300ms, Milliseconds timeout = 5000ms);
    std::optional<ExitStatus> wait_exit(Milliseconds timeout = 30000ms);

    // The screen.
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    Cell cell(int column, int row) const;
    std::string text(int column, int row, int length) const;  // UTF-8
    std::string row_text(int row) const;                      // the whole row, trailing blanks cut
    bool has_text(int column, int row, std::string_view text) const;
    std::optional<Position> find_text(std::string_view text) const;  // first from the top left
    Position cursor() const;
    Modes modes() const;
    LineDiscipline line_discipline() const;
    // Every row, numbered, and the modes: for failure messages.
    std::string describe() const;

    // Every byte the program has sent, in order.
    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    std::optional<ExitStatus> exit_status() const { return exit_status_; }
    // Time of the last byte received.
    std::chrono::steady_clock::time_point last_output_time() const { return last_output_; }

private:
    bool read_available(Milliseconds timeout);
    size_t link_allows(Milliseconds timeout);
    void take(const char* bytes, size_t count);
    void reap(bool block);

    std::unique_ptr<Emulator> emulator_;
    int master_ = -1;
    pid_t pid_ = -1;
    int columns_;
    int rows_;
    bool hung_up_ = false;
    // The slow link: bytes it may carry now, and when that was reckoned.
    double link_rate_ = 0;
    double link_piece_ = 1;
    double link_allowance_ = 0;
    std::chrono::steady_clock::time_point link_reckoned_;
    // Answers on their way back, each with the moment it arrives.
    std::chrono::milliseconds answer_delay_{0};
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> answers_due_;
    void send_due_answers();
    std::optional<ExitStatus> exit_status_;
    std::string output_;
    std::string utf8_carry_;  // a character's first bytes, until the rest comes
    std::chrono::steady_clock::time_point last_output_;
};

// Bytes an xterm-compatible terminal sends for keys, without the kitty
// keyboard protocol.
namespace keys {
inline constexpr std::string_view up = "\x1b[A";
inline constexpr std::string_view down = "\x1b[B";
inline constexpr std::string_view right = "\x1b[C";
inline constexpr std::string_view left = "\x1b[D";
inline constexpr std::string_view page_up = "\x1b[5~";
inline constexpr std::string_view page_down = "\x1b[6~";
inline constexpr std::string_view home = "\x1b[H";
inline constexpr std::string_view end = "\x1b[F";
inline constexpr std::string_view insert = "\x1b[2~";
inline constexpr std::string_view del = "\x1b[3~";
inline constexpr std::string_view escape = "\x1b";
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view backspace = "\x7f";
inline constexpr std::string_view ctrl_c = "\x03";
inline constexpr std::string_view f1 = "\x1bOP";
}  // namespace keys

// Kitty keyboard protocol events (CSI code ; modifiers : event u).
enum class KeyEvent { press = 1, repeat = 2, release = 3 };
std::string kitty_key(int code, KeyEvent event = KeyEvent::press, int modifiers = 1);

// SGR mouse reports (mode 1006): ESC [ < button ; column ; row M (press,
// motion) or m (release). Button 0 left, 1 middle, 2 right; +32 motion.
std::string sgr_mouse(int button, int column, int row, bool press);

}  // namespace e2e
