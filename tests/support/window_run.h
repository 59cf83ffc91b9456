// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the whole launcher in a child process on the window host, in SDL's
// offscreen driver (no display needed), with events pushed by a script
// thread as a player would make them, and brings back what the child noted.
#pragma once

#include "hosts/window/window_host.h"
#include "support/fixtures.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

struct WindowRun {
    int exit_code = -1;
    std::vector<std::string> notes;
    // The notes that begin with `tag` and a blank, without them.
    std::vector<std::string> tagged(const std::string& tag) const;
};

struct WindowRunOptions {
    // The child's standard output: nothing, as a desktop that throws it
    // away, or a file or a FIFO (a log, a pipe).
    std::string standard_output = "/dev/null";
    int limit_ms = 60000;  // the child is ended after this
};

// In the child: `observe` sees every picture the host draws (on the
// launcher's thread); `script` runs on a thread of its own once the window is
// open. Both note what the test looks at.
// A game folder with the menu fixture's level names, a DEFAULT.CFG whose
// lines are long enough for what Run writes, and `game_script` as doom2.exe.
void write_game_folder(const TempDir& dir, const std::string& game_script);

WindowRun run_in_window(const std::vector<std::string>& arguments, const std::string& directory,
                        std::function<void(const window::Drawn&)> observe, std::function<void()> script,
                        const WindowRunOptions& options = {});

// `measure` in a child process of its own (a fresh host, no launcher),
// its figure brought back; -1 when the child failed.
double figure_from_a_child(const std::function<double()>& measure);

// For the child's observer and script.
void note(const std::string& line);
uint64_t child_now_ms();
window::WindowHost& child_host();
void sleep_ms(int milliseconds);
// Waits until the condition holds, at most timeout_ms; false when it never did.
bool wait_for(const std::function<bool()>& condition, int timeout_ms = 20000);
void push_key(SDL_Scancode scancode, bool down);
// Presses and releases in one step: the launcher sees all or none of them,
// so a loaded machine cannot hold a key past its typematic delay between
// the two (its repeat would answer the next question).
void push_keys(const std::vector<std::pair<SDL_Scancode, bool>>& changes);
void tap_key(SDL_Scancode scancode);
// The pointer to the middle of a text cell (from 1), then a left click there,
// the button held hold_ms (0: the press and release pushed together, as a
// touchpad's tap arrives). The window's first size.
void move_to_cell(int column, int row);
void click_cell(int column, int row, int hold_ms = 100);
// Events at a point of the window.
void push_motion(int x, int y);
void push_button(int x, int y, bool down);

// Cells of a row (from 1) as their code page 437 bytes.
std::string row_bytes(const pc::Display& display, int row, int first = 1, int last = 80);
bool screen_holds(const pc::Display& display, const std::string& text);

// The quit question and the farewell, as the observer last saw the screen:
// an observer passes each picture to watch_quit.
void watch_quit(const pc::Display& display);
bool quit_question_shown();
bool farewell_shown();
// Esc, Y once the question shows, then a key once the farewell shows (the
// window stays on it until a key). Notes "question" and "farewell" as each
// shows, so that a run that hangs says where.
void answer_quit_with_yes();
