// SPDX-License-Identifier: GPL-2.0-or-later
// The window host: the emulated PC in a window of its own, drawn pixel for
// pixel as the VGA showed it (picture.h), with the keyboard's make and break
// codes taken at the edge (window_keyboard.h), the DOS text pointer drawn
// over the picture, and a program's output caught and put on the text
// screen (program_output.h). Idle waits in SDL's event wait.
#pragma once

#include "hosts/window/picture.h"
#include "hosts/window/program_output.h"
#include "hosts/window/window_keyboard.h"
#include "pc/host.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace window {

constexpr const char* WINDOW_TITLE = "Brakmoor 2";
// The picture at 720 pixels across, 4:3.
constexpr int WINDOW_WIDTH = 720;
constexpr int WINDOW_HEIGHT = 540;
// The smallest the window may be made: mode 0x13's pixels one to one, 4:3.
constexpr int WINDOW_LEAST_WIDTH = 320;
constexpr int WINDOW_LEAST_HEIGHT = 240;

// What the host has just drawn, for tests and benchmarks that look at it.
struct Drawn {
    uint64_t at_ms = 0;
    const pc::Display* display = nullptr;
    SDL_Renderer* renderer = nullptr;
    Area area;  // where the picture is, in the renderer's pixels
};

class WindowHost : public pc::Host {
public:
    WindowHost();
    ~WindowHost() override;

    // Connects to the display; false, with the reason, when there is none.
    // The window itself opens at the first idle, or at the end for text
    // that must be read.
    bool connect(std::string& error);

    void idle(uint64_t wake_at_ms, bool end_of_pass) override;
    uint64_t now_ms() override;
    // The window is the screen, whatever standard output is; a pipe or a
    // file gets the text as well.
    bool stdout_is_screen() override { return true; }
    bool stdout_to_file() override;
    void video_mode_changed() override;
    void before_program(const std::string& path, const std::vector<std::string>& arguments) override;
    void after_program() override;

    // At the very end: the window stays on its last text (the help, an
    // error message, the farewell) until a key or the close.
    void finish() override;
    // From when it waits for that key: a key pressed before went to the
    // launcher. For a script that presses it.
    bool waiting_for_last_key() const { return waiting_for_last_key_; }

    void toggle_full_screen();
    // Draws and shows the picture now, changed or not.
    void present_now() { present(true); }
    SDL_Window* sdl_window() const { return window_; }

    // Called with each picture drawn, before it is shown.
    std::function<void(const Drawn&)> on_drawn;
    // Returns from SDL's event wait, for the idle benchmark.
    uint64_t wake_ups = 0;

private:
    void open_window();
    bool present(bool force = false);
    TextLook look_now();
    void take_events(int timeout_ms);
    bool hand_over_events(bool end_of_pass);
    bool repeating_key_let_go() const;
    bool handle(const SDL_Event& event);
    bool handle_key(const SDL_Event& event);
    bool pointer_moved(int x, int y);
    bool button_changed(uint8_t button, bool down, int x, int y);
    void follow_program_pointer();
    Area area_in_window();
    void draw_scaled(SDL_Texture* picture, int width, int height, const Steps& steps);
    uint64_t next_blink_ms();
    void wait_for_key_or_close();
    bool display_open();
    bool window_manager_present();
    void end_if_display_lost();

    bool connected_ = false;
    std::atomic<bool> waiting_for_last_key_{false};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* text_texture_ = nullptr;
    SDL_Texture* graphics_texture_ = nullptr;
    // The sharp scaling's whole-multiple step, smoothed from.
    SDL_Texture* scaled_texture_ = nullptr;
    int scaled_width_ = 0, scaled_height_ = 0;
    std::vector<Pixel> scaled_pixels_;
    Scaling scaling_;
    std::vector<Pixel> pixels_;

    WindowKeyboard keyboard_;
    // Events not yet handed to the PC: after a key goes down or a button
    // changes, the rest waits until the program has had a whole pass to see
    // it, so that a press and its release that arrive together are both
    // seen (the menu acts on the last keyboard byte a pass finds).
    std::deque<SDL_Event> waiting_;
    int passes_to_hold_ = 0;
    uint16_t buttons_ = 0;
    // Where the host last put the PC's pointer, and whether the desktop's
    // is over the picture: a pointer the program moved since stays where
    // the program put it until the player moves.
    int16_t given_x_ = -1, given_y_ = -1;
    bool over_picture_ = false;
    bool enter_taken_ = false;  // Alt+Enter's Enter: the host's, not the PC's
    ProgramOutput program_output_;
    bool catching_output_ = false;

    // What the window shows, to skip presenting when nothing changed.
    std::unique_ptr<pc::Display> shown_;
    TextLook shown_look_;
    uint64_t seen_generation_ = UINT64_MAX;
    bool repaint_due_ = true;
    bool hidden_ = false;
    // Whether this pass of the program changed the picture or took input.
    bool pass_active_ = true;
    bool close_at_once_ = false;
    bool finished_ = false;
    bool display_lost_ = false;
    // Full screen made by the host itself, and the window's place before.
    bool covering_screen_ = false;
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_;
    bool ending_ = false;
};

// Creates the host and installs it in the PC, which finishes it at exit;
// connects to the display. Call before anything else registers an exit
// handler, so that it runs last. nullptr, with the reason, when no window
// can be opened.
WindowHost* install_window_host(std::string& error);

}  // namespace window
