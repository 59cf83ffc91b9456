// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/window_run.h"

#include "core/launcher.h"
#include "pc/pc.h"
#include "support/launcher_run.h"
#include "support/menu_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// SDL and the libraries it loads keep memory they never give back; the
// launcher's own leaks are looked for on the headless host. A forked child
// also ends before the leak check's own exit handler: in a child forked
// after other tests had run, that check's tracer crashed and turned a clean
// exit into status 1.
void end_status(int status, void*) { std::_Exit(status); }

void ignore_leaks_from_here() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    on_exit(end_status, nullptr);
}

std::mutex notes_lock;
std::vector<std::string> child_notes;
std::string child_record_path;
std::atomic<bool> window_open{false};
window::WindowHost* the_child_host = nullptr;

// Each note as its length, a newline and its bytes: notes may hold newlines.
void write_record() {
    std::lock_guard<std::mutex> hold(notes_lock);
    std::ofstream out(child_record_path, std::ios::binary);
    for (const std::string& line : child_notes) out << line.size() << '\n' << line;
}

std::vector<std::string> read_record(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> notes;
    size_t size;
    while (in >> size) {
        in.ignore(1);
        std::string line(size, '\0');
        in.read(line.data(), static_cast<std::streamsize>(size));
        notes.push_back(line);
    }
    return notes;
}

[[noreturn]] void run_child(const std::vector<std::string>& arguments, const std::string& directory,
                            std::function<void(const window::Drawn&)> observe, std::function<void()> script,
                            const WindowRunOptions& options) {
    // A run out of time still brings back what it noted, for the failure's message.
    signal(SIGALRM, [](int) {
        write_record();
        std::_Exit(128 + SIGALRM);
    });
    alarm(static_cast<unsigned>(options.limit_ms / 1000 + 1));
    ignore_leaks_from_here();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // a benchmark may ask for a display
    if (chdir(directory.c_str()) != 0) std::_Exit(120);
    if (std::freopen(options.standard_output.c_str(), "w", stdout) == nullptr) std::_Exit(121);
    // First, so that it runs last: after the host's end, which may wait for a key.
    std::atexit(write_record);
    // The PC of a fresh process, whatever the tests before left in this one.
    pc::keyboard_buffer_clear();
    std::string error;
    window::WindowHost* host = window::install_window_host(error);
    if (host == nullptr) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        std::_Exit(122);
    }
    the_child_host = host;
    host->on_drawn = [observe](const window::Drawn& drawn) {
        window_open = true;
        if (observe) observe(drawn);
    };
    std::thread([script] {
        wait_for([] { return window_open.load(); });
        if (script) script();
    }).detach();
    exit_through_launcher_main(arguments);
}

}  // namespace

double figure_from_a_child(const std::function<double()>& measure) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        double figure = measure();
        std::_Exit(write(ends[1], &figure, sizeof figure) == sizeof figure ? 0 : 1);
    }
    close(ends[1]);
    double figure = -1;
    if (child < 0 || read(ends[0], &figure, sizeof figure) != sizeof figure) figure = -1;
    close(ends[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return figure;
}

std::vector<std::string> WindowRun::tagged(const std::string& tag) const {
    std::vector<std::string> found;
    for (const std::string& line : notes)
        if (line.rfind(tag + " ", 0) == 0) found.push_back(line.substr(tag.size() + 1));
    return found;
}

WindowRun run_in_window(const std::vector<std::string>& arguments, const std::string& directory,
                        std::function<void(const window::Drawn&)> observe, std::function<void()> script,
                        const WindowRunOptions& options) {
    char pattern[] = "/tmp/brk2lnch-window-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        child_record_path = pattern;
        run_child(arguments, directory, std::move(observe), std::move(script), options);
    }
    int status = 0;
    waitpid(child, &status, 0);
    WindowRun run;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.notes = read_record(pattern);
    std::remove(pattern);
    return run;
}

void note(const std::string& line) {
    std::lock_guard<std::mutex> hold(notes_lock);
    child_notes.push_back(line);
}

uint64_t child_now_ms() { return pc::host().now_ms(); }

window::WindowHost& child_host() { return *the_child_host; }

void sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool wait_for(const std::function<bool()>& condition, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 5) {
        if (condition()) return true;
        sleep_ms(5);
    }
    return condition();
}

namespace {

SDL_Event key_event(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    return event;
}

}  // namespace

void push_key(SDL_Scancode scancode, bool down) {
    SDL_Event event = key_event(scancode, down);
    SDL_PushEvent(&event);
}

void push_keys(const std::vector<std::pair<SDL_Scancode, bool>>& changes) {
    std::vector<SDL_Event> events;
    for (const auto& [scancode, down] : changes) events.push_back(key_event(scancode, down));
    // SDL_PushEvent would wake the launcher at the first; this adds them
    // to the queue under one lock, and an event of no meaning wakes it.
    SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_ADDEVENT, 0, 0);
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

void tap_key(SDL_Scancode scancode) { push_keys({{scancode, true}, {scancode, false}}); }

namespace {

int cell_x(int column) {
    window::Area area = window::picture_area(window::WINDOW_WIDTH, window::WINDOW_HEIGHT);
    return area.x + ((column - 1) * 8 + 4) * area.width / 640;
}

int cell_y(int row) {
    window::Area area = window::picture_area(window::WINDOW_WIDTH, window::WINDOW_HEIGHT);
    return area.y + ((row - 1) * 8 + 4) * area.height / 200;
}

}  // namespace

void push_motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

void push_button(int x, int y, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.x = x;
    event.button.y = y;
    event.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&event);
}

void move_to_cell(int column, int row) { push_motion(cell_x(column), cell_y(row)); }

void click_cell(int column, int row, int hold_ms) {
    move_to_cell(column, row);
    sleep_ms(50);
    push_button(cell_x(column), cell_y(row), true);
    if (hold_ms > 0) sleep_ms(hold_ms);
    push_button(cell_x(column), cell_y(row), false);
}

std::string row_bytes(const pc::Display& display, int row, int first, int last) {
    std::string bytes;
    for (int column = first; column <= last; ++column)
        bytes += static_cast<char>(display.text[row - 1][column - 1].character);
    return bytes;
}

bool screen_holds(const pc::Display& display, const std::string& text) {
    for (int row = 1; row <= pc::TEXT_ROWS; ++row)
        if (row_bytes(display, row).find(text) != std::string::npos) return true;
    return false;
}

namespace {

std::atomic<bool> question_on_screen{false}, farewell_on_screen{false};

}  // namespace

void watch_quit(const pc::Display& display) {
    question_on_screen = screen_holds(display, "Quit Brakmoor?");
    farewell_on_screen = screen_holds(display, "DRX Brakmoor for id Software's DOOM");
}

bool quit_question_shown() { return question_on_screen; }
bool farewell_shown() { return farewell_on_screen; }

void answer_quit_with_yes() {
    // A press that a loaded machine held past the typematic delay left its
    // repeats in the buffer: they are read first, or one would answer.
    wait_for([] { return pc::keyboard_buffer_empty(); });
    tap_key(SDL_SCANCODE_ESCAPE);
    if (!wait_for(quit_question_shown)) return;
    note("question");
    // A second Esc from a press held too long would close the question.
    wait_for([] { return pc::keyboard_buffer_empty(); });
    tap_key(SDL_SCANCODE_Y);
    if (!wait_for(farewell_shown)) return;
    note("farewell");
    // A key before the window waits for one would go to the launcher instead.
    if (!wait_for([] { return child_host().waiting_for_last_key(); })) return;
    tap_key(SDL_SCANCODE_SPACE);
}

void write_game_folder(const TempDir& dir, const std::string& game_script) {
    DataFileParts parts;
    for (const char* name : FIXTURE_NAMES) parts.name_lines += std::string(name) + "\r\n";
    write_file(dir.file("brk2lnch.dat"), build_data_file(parts));
    std::string config;
    for (int line = 1; line <= 20; ++line) config += "key" + std::to_string(line) + std::string(16, ' ') + "0\r\n";
    write_file(dir.file("DEFAULT.CFG"), config);
    write_file(dir.file("doom2.exe"), game_script);
    chmod(dir.file("doom2.exe").c_str(), 0755);
}
