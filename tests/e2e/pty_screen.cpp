#include "e2e/pty_screen.h"

#include <vterm.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t VGA_RGB[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// ANSI colour index -> VGA colour number (ANSI 1 is red, VGA 1 is blue).
constexpr int ANSI_TO_VGA[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

VTermColor rgb_colour(uint32_t rgb) {
    VTermColor colour;
    vterm_color_rgb(&colour, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return colour;
}

void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int code_points(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Numbers of a CSI parameter string, after its leader: "1;2:3" -> 1 2 3.
std::vector<int> csi_numbers(std::string_view params) {
    std::vector<int> numbers;
    int value = -1;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';' || c == ':') {
            numbers.push_back(value);
            value = -1;
        }
    }
    numbers.push_back(value);
    return numbers;
}

std::vector<std::string> environment_strings(const Launch& launch) {
    std::map<std::string, std::string> environment = {
        {"TERM", launch.term}, {"LANG", "C.UTF-8"}, {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"HOME", launch.directory}};
    for (const auto& [name, value] : launch.environment) environment[name] = value;
    std::vector<std::string> strings;
    for (const auto& [name, value] : environment) {
        if (!value.empty()) strings.push_back(name + "=" + value);
    }
    return strings;
}

}  // namespace

Replies Replies::xterm() {
    Replies r;
    r.device_attributes = true;
    r.cursor_position = true;
    return r;
}

Replies Replies::kitty() {
    Replies r = xterm();
    r.kitty_keyboard = true;
    r.kitty_graphics = true;
    return r;
}

int Colour::vga() const {
    for (int v = 0; v < 16; ++v) {
        if (VGA_RGB[v] == rgb()) return v;
    }
    return -1;
}

// libvterm, plus a small scanner of the same bytes for what libvterm does
// not keep: the kitty keyboard flags, every private mode, and the queries
// this terminal answers.
struct PtyScreen::Emulator {
    enum class Scan { ground, escape, csi, string, string_escape };

    VTerm* vterm = nullptr;
    VTermScreen* screen = nullptr;
    VTermState* state = nullptr;
    Replies replies;
    bool cursor_visible = true;
    bool alternate_screen = false;
    int mouse_property = VTERM_PROP_MOUSE_NONE;
    std::vector<int> kitty_flags;
    int kitty_base_flags = 0;
    std::map<int, bool> private_modes;
    std::string answers;  // replies waiting to be written to the program

    Scan scan = Scan::ground;
    std::string sequence;
    char string_kind = 0;

    Emulator(int columns, int rows, const Replies& r) : replies(r) {
        vterm = vterm_new(rows, columns);
        vterm_set_utf8(vterm, 1);
        // The program's own queries are answered by answer_csi, not libvterm.
        vterm_output_set_callback(vterm, [](const char*, size_t, void*) {}, nullptr);
        screen = vterm_obtain_screen(vterm);
        state = vterm_obtain_state(vterm);
        static const VTermScreenCallbacks callbacks = {
            nullptr, nullptr, nullptr, &Emulator::set_property, nullptr, nullptr, nullptr, nullptr};
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_enable_altscreen(screen, 1);
        VTermColor foreground = rgb_colour(VGA_RGB[7]);
        VTermColor background = rgb_colour(VGA_RGB[0]);
        vterm_state_set_default_colors(state, &foreground, &background);
        for (int i = 0; i < 16; ++i) {
            VTermColor colour = rgb_colour(VGA_RGB[ANSI_TO_VGA[i]]);
            vterm_state_set_palette_color(state, i, &colour);
        }
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vterm); }

    static int set_property(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean;
        if (property == VTERM_PROP_ALTSCREEN) self->alternate_screen = value->boolean;
        if (property == VTERM_PROP_MOUSE) self->mouse_property = value->number;
        return 1;
    }

    void feed(const char* bytes, size_t count) {
        size_t fed = 0;
        for (size_t i = 0; i < count; ++i) {
            if (scan_byte(bytes[i])) {
                // A sequence ended: let libvterm catch up first, so that an
                // answer (a cursor position) sees the screen as it is now.
                vterm_input_write(vterm, bytes + fed, i + 1 - fed);
                fed = i + 1;
                finish_sequence(bytes[i]);
            }
        }
        vterm_input_write(vterm, bytes + fed, count - fed);
    }

    // Returns true when `byte` ends a sequence the scanner keeps.
    bool scan_byte(char byte) {
        auto c = static_cast<unsigned char>(byte);
        switch (scan) {
        case Scan::ground:
            if (c == 0x1B) scan = Scan::escape;
            return false;
        case Scan::escape:
            sequence.clear();
            if (c == '[') {
                scan = Scan::csi;
            } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
                scan = Scan::string;
                string_kind = static_cast<char>(c);
            } else {
                scan = c == 0x1B ? Scan::escape : Scan::ground;
            }
            return false;
        case Scan::csi:
            if (c >= 0x20 && c <= 0x3F) {
                sequence += static_cast<char>(c);
            } else if (c >= 0x40 && c <= 0x7E) {
                scan = Scan::ground;
                return true;
            } else if (c == 0x1B) {
                scan = Scan::escape;
            }
            return false;
        case Scan::string:
            if (c == 0x07) {
                scan = Scan::ground;
                return true;
            }
            if (c == 0x1B) {
                scan = Scan::string_escape;
            } else if (sequence.size() < 4096) {
                sequence += static_cast<char>(c);
            }
            return false;
        case Scan::string_escape:
            if (c == '\\') {
                scan = Scan::ground;
                return true;
            }
            scan = Scan::escape;
            return scan_byte(byte);
        }
        return false;
    }

    void finish_sequence(char final_byte) {
        if (final_byte == '\\' || final_byte == 0x07) {
            finish_string();
        } else {
            finish_csi(final_byte);
        }
    }

    void finish_csi(char final_byte) {
        char leader = !sequence.empty() && std::strchr("<=>?", sequence[0]) ? sequence[0] : 0;
        std::vector<int> n = csi_numbers(leader ? std::string_view(sequence).substr(1) : sequence);
        if (leader == '?' && (final_byte == 'h' || final_byte == 'l')) {
            for (int mode : n) {
                if (mode >= 0) private_modes[mode] = final_byte == 'h';
            }
        } else if (final_byte == 'u' && leader) {
            kitty_keyboard(leader, n);
        } else if (final_byte == 'c' && (leader == 0 || leader == '>') && n[0] <= 0) {
            if (replies.device_attributes) answers += leader ? "\x1b[>1;10;0c" : replies.primary_attributes;
        } else if (final_byte == 'n' && leader == 0 && n[0] == 6 && replies.cursor_position) {
            VTermPos position;
            vterm_state_get_cursorpos(state, &position);
            answers += "\x1b[" + std::to_string(position.row + 1) + ";" + std::to_string(position.col + 1) + "R";
        }
    }

    int& current_kitty_flags() { return kitty_flags.empty() ? kitty_base_flags : kitty_flags.back(); }

    void kitty_keyboard(char leader, const std::vector<int>& n) {
        if (leader == '>') {
            kitty_flags.push_back(std::max(n[0], 0));
        } else if (leader == '<') {
            for (int i = std::max(n[0], 1); i > 0 && !kitty_flags.empty(); --i) kitty_flags.pop_back();
        } else if (leader == '=') {
            int flags = std::max(n[0], 0);
            int mode = n.size() > 1 && n[1] > 0 ? n[1] : 1;
            int& current = current_kitty_flags();
            current = mode == 1 ? flags : mode == 2 ? (current | flags) : (current & ~flags);
        } else if (leader == '?' && replies.kitty_keyboard) {
            answers += "\x1b[?" + std::to_string(current_kitty_flags()) + "u";
        }
    }

    void finish_string() {
        if (string_kind != '_' || !replies.kitty_graphics || sequence.empty() || sequence[0] != 'G') return;
        std::string control = sequence.substr(1, sequence.find(';') - 1);
        if (control.find("a=q") == std::string::npos) return;
        std::string id = "0";
        size_t at = control.find("i=");
        if (at != std::string::npos) id = control.substr(at + 2, control.find(',', at) - at - 2);
        answers += "\x1b_Gi=" + id + ";OK\x1b\\";
    }

    Colour colour(VTermColor vt) const {
        Colour c;
        c.is_default = VTERM_COLOR_IS_DEFAULT_FG(&vt) || VTERM_COLOR_IS_DEFAULT_BG(&vt);
        c.index = VTERM_COLOR_IS_INDEXED(&vt) ? vt.indexed.idx : -1;
        vterm_screen_convert_color_to_rgb(screen, &vt);
        c.red = vt.rgb.red;
        c.green = vt.rgb.green;
        c.blue = vt.rgb.blue;
        return c;
    }

    bool pen_is_default() const {
        VTermValue value;
        vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
        bool default_foreground = VTERM_COLOR_IS_DEFAULT_FG(&value.color);
        vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
        bool default_background = VTERM_COLOR_IS_DEFAULT_BG(&value.color);
        bool plain = true;
        for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_REVERSE, VTERM_ATTR_BLINK, VTERM_ATTR_ITALIC}) {
            vterm_state_get_penattr(state, attr, &value);
            plain = plain && !value.boolean;
        }
        vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
        return default_foreground && default_background && plain && value.number == 0;
    }
};

PtyScreen::PtyScreen(const Launch& launch)
    : emulator_(std::make_unique<Emulator>(launch.columns, launch.rows, launch.replies)),
      columns_(launch.columns),
      rows_(launch.rows) {
    std::vector<std::string> strings = environment_strings(launch);
    // Paths count from here, not from the directory the program runs in.
    std::vector<std::string> arguments = {std::filesystem::absolute(launch.program).string()};
    std::string stdout_path = launch.stdout_path.empty() ? "" : std::filesystem::absolute(launch.stdout_path).string();
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());

    // Everything the child needs is prepared before the fork.
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
        if (chdir(launch.directory.c_str()) != 0) _exit(126);
        if (!stdout_path.empty()) {
            int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
            close(out);
        }
        ::signal(SIGPIPE, SIG_DFL);
        rlimit no_core{0, 0};  // tests kill programs with SIGQUIT and SIGSEGV
        setrlimit(RLIMIT_CORE, &no_core);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    last_output_ = Clock::now();
}

PtyScreen::~PtyScreen() {
    if (!exit_status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
}

void PtyScreen::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            read_available(1ms);  // the program may be blocked writing to us
        } else if (n < 0 && errno != EINTR) {
            return;  // the program is gone
        }
    }
}

void PtyScreen::click(int column, int row, Milliseconds hold) {
    send(sgr_mouse(0, column, row, true));
    pump(hold);
    send(sgr_mouse(0, column, row, false));
}

void PtyScreen::resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(emulator_->vterm, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyScreen::signal(int signal_number) {
    if (!exit_status_) kill(pid_, signal_number);
}

void PtyScreen::take(const char* bytes, size_t count) {
    output_.append(bytes, count);
    last_output_ = Clock::now();
    emulator_->feed(bytes, count);
    if (!emulator_->answers.empty()) {
        std::string answers;
        answers.swap(emulator_->answers);
        send(answers);
    }
}

bool PtyScreen::read_available(Milliseconds timeout) {
    if (hung_up_) {
        reap(false);
        // Nothing more can arrive; wait as asked, in short steps.
        if (timeout.count() > 0) poll(nullptr, 0, static_cast<int>(std::min<long>(timeout.count(), 10)));
        return false;
    }
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
    bool took = false;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            take(buffer, static_cast<size_t>(n));
            took = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // EIO (or end of file): every holder of the terminal's other side has gone.
            if (n == 0 || errno != EAGAIN) hung_up_ = true;
            break;
        }
    }
    return took;
}

void PtyScreen::reap(bool block) {
    if (exit_status_ || pid_ <= 0) return;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return;
    ExitStatus s;
    s.exited = WIFEXITED(status);
    s.code = s.exited ? WEXITSTATUS(status) : -1;
    s.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    exit_status_ = s;
}

void PtyScreen::pump(Milliseconds duration) {
    auto deadline = Clock::now() + duration;
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        read_available(std::chrono::duration_cast<Milliseconds>(deadline - now) + 1ms);
    }
}

bool PtyScreen::wait_until(const std::function<bool(const PtyScreen&)>& condition, Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition(*this)) return true;
        auto now = Clock::now();
        if (now >= deadline || (hung_up_ && exit_status_)) return false;
        read_available(std::min(std::chrono::duration_cast<Milliseconds>(deadline - now) + 1ms, Milliseconds(50)));
    }
}

bool PtyScreen::wait_for_text(int column, int row, std::string_view text, Milliseconds timeout) {
    return wait_until([&](const PtyScreen& s) { return s.has_text(column, row, text); }, timeout);
}

bool PtyScreen::wait_quiet(Milliseconds quiet, Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto now = Clock::now();
        if (hung_up_ || now - last_output_ >= quiet) return true;
        if (now >= deadline) return false;
        auto until_quiet = std::chrono::duration_cast<Milliseconds>(last_output_ + quiet - now) + 1ms;
        read_available(std::min(until_quiet, std::chrono::duration_cast<Milliseconds>(deadline - now) + 1ms));
    }
}

std::optional<ExitStatus> PtyScreen::wait_exit(Milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!exit_status_ && Clock::now() < deadline) {
        read_available(10ms);
        reap(false);
    }
    // The last bytes may still wait in the terminal after the program ended.
    while (exit_status_ && !hung_up_ && read_available(0ms)) {
    }
    return exit_status_;
}

Cell PtyScreen::cell(int column, int row) const {
    Cell cell;
    VTermScreenCell vt{};
    if (column < 1 || column > columns_ || row < 1 || row > rows_ ||
        !vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &vt)) {
        cell.text = " ";
        return cell;
    }
    if (vt.chars[0] == 0) cell.text = " ";
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vt.chars[i] != 0 && vt.chars[i] != 0xFFFFFFFFu; ++i) {
        append_utf8(cell.text, vt.chars[i]);
    }
    cell.foreground = emulator_->colour(vt.fg);
    cell.background = emulator_->colour(vt.bg);
    cell.bold = vt.attrs.bold;
    cell.reverse = vt.attrs.reverse;
    return cell;
}

std::string PtyScreen::text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c) out += cell(c, row).text;
    return out;
}

std::string PtyScreen::row_text(int row) const {
    std::string out = text(1, row, columns_);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool PtyScreen::has_text(int column, int row, std::string_view wanted) const {
    return text(column, row, code_points(wanted)) == wanted;
}

std::optional<Position> PtyScreen::find_text(std::string_view wanted) const {
    int length = code_points(wanted);
    for (int row = 1; row <= rows_; ++row) {
        for (int column = 1; column + length - 1 <= columns_; ++column) {
            if (text(column, row, length) == wanted) return Position{column, row};
        }
    }
    return std::nullopt;
}

Position PtyScreen::cursor() const {
    VTermPos position;
    vterm_state_get_cursorpos(emulator_->state, &position);
    return Position{position.col + 1, position.row + 1};
}

Modes PtyScreen::modes() const {
    Modes m;
    m.cursor_visible = emulator_->cursor_visible;
    m.alternate_screen = emulator_->alternate_screen;
    switch (emulator_->mouse_property) {
    case VTERM_PROP_MOUSE_CLICK: m.mouse_reporting = 1000; break;
    case VTERM_PROP_MOUSE_DRAG: m.mouse_reporting = 1002; break;
    case VTERM_PROP_MOUSE_MOVE: m.mouse_reporting = 1003; break;
    default: m.mouse_reporting = 0;
    }
    auto sgr = emulator_->private_modes.find(1006);
    m.sgr_mouse = sgr != emulator_->private_modes.end() && sgr->second;
    m.pen_is_default = emulator_->pen_is_default();
    m.kitty_keyboard_flags = emulator_->kitty_flags;
    m.private_modes = emulator_->private_modes;
    return m;
}

LineDiscipline PtyScreen::line_discipline() const {
    // On a pseudo-terminal's master side this reads the program's side.
    termios t{};
    LineDiscipline d;
    if (tcgetattr(master_, &t) != 0) return d;
    d.canonical = (t.c_lflag & ICANON) != 0;
    d.echo = (t.c_lflag & ECHO) != 0;
    d.signals = (t.c_lflag & ISIG) != 0;
    return d;
}

std::string PtyScreen::describe() const {
    std::ostringstream out;
    out << "screen " << columns_ << "x" << rows_ << ":\n";
    for (int row = 1; row <= rows_; ++row) {
        out << (row < 10 ? " " : "") << row << " |" << row_text(row) << "\n";
    }
    Modes m = modes();
    Position at = cursor();
    out << "cursor (" << at.column << ", " << at.row << ") " << (m.cursor_visible ? "visible" : "hidden")
        << "; mouse " << m.mouse_reporting << (m.sgr_mouse ? " sgr" : "") << "; kitty flags pushed "
        << m.kitty_keyboard_flags.size() << (m.alternate_screen ? "; alternate screen" : "")
        << "; " << output_.size() << " bytes received";
    if (exit_status_) {
        out << "; " << (exit_status_->exited ? "exited " + std::to_string(exit_status_->code)
                                             : "killed by signal " + std::to_string(exit_status_->signal));
    } else {
        out << "; running";
    }
    out << "\n";
    return out.str();
}

std::string kitty_key(int code, KeyEvent event, int modifiers) {
    std::string out = "\x1b[" + std::to_string(code);
    if (event != KeyEvent::press || modifiers != 1) {
        out += ";" + std::to_string(modifiers);
        if (event != KeyEvent::press) out += ":" + std::to_string(static_cast<int>(event));
    }
    return out + "u";
}

std::string sgr_mouse(int button, int column, int row, bool press) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) +
           (press ? "M" : "m");
}


}  // namespace e2e
