// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's life: connected at the start, the window opened at the
// first idle, idle in SDL's event wait, presenting only what changed, hidden
// while a program runs, and the end.
#include "hosts/window/window_host.h"

#include "hosts/window/window_icon.h"
#include "pc/graphics_font.h"
#include "pc/pc.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace window {

namespace {

constexpr uint64_t NEVER = UINT64_MAX;
// The longest single wait: a host that is asked to wait for ever still
// looks at the clock now and then.
constexpr uint64_t LONGEST_WAIT_MS = 60000;
// How long the question of which OpenGL there is may take.
constexpr int PROBE_LIMIT_MS = 3000;

bool same_look(const TextLook& a, const TextLook& b) {
    return a.cursor_on == b.cursor_on && a.blinking_on == b.blinking_on && a.pointer_column == b.pointer_column &&
           a.pointer_row == b.pointer_row;
}

// The parts of display memory that the picture shows in the present mode.
bool same_picture(const pc::Display& a, const pc::Display& b) {
    if (a.video_mode != b.video_mode) return false;
    if (a.video_mode == pc::VIDEO_MODE_GRAPHICS)
        return std::memcmp(a.frame, b.frame, sizeof a.frame) == 0 && std::memcmp(a.dac, b.dac, sizeof a.dac) == 0;
    return std::memcmp(a.text, b.text, sizeof a.text) == 0 && a.cursor_column == b.cursor_column &&
           a.cursor_row == b.cursor_row && a.cursor_shape == b.cursor_shape;
}

// The desktop's task bar and window list show the launcher's icon, and the
// window never shrinks below a picture that can be made out.
void set_icon_and_least_size(SDL_Window* window) {
    std::vector<Pixel> icon = draw_icon(WINDOW_ICON_SIZE);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32,
                                                              WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
    SDL_SetWindowMinimumSize(window, WINDOW_LEAST_WIDTH, WINDOW_LEAST_HEIGHT);
}

uint16_t button_bit(uint8_t sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

// Xlib's default answer to a protocol error (a request on a window that has
// just gone: BadWindow) is to end the program; here such an error is
// harmless, and the launcher goes on. Set before SDL starts its video: SDL
// puts back the handler it found there when it ends, and an error still on
// its way then (a wake-up sent to a window just gone) would end a clean exit.
// A display that dies is another handler's (the I/O error), and ends the run.
void go_on_after_x_errors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
#endif
}

// Whether the OpenGL that SDL draws with here is a software rasteriser.
bool opengl_is_software() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    SDL_GLContext context = probe != nullptr ? SDL_GL_CreateContext(probe) : nullptr;
    if (context == nullptr) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned GL_RENDERER = 0x1F01;
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* renderer = get_string != nullptr ? get_string(GL_RENDERER) : nullptr;
    std::string name = renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "";
    bool software = false;
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        software = software || name.find(rasteriser) != std::string::npos;
    return software;
}

// Asked in a child process, before this one connects: a rasteriser, once
// loaded, keeps its memory and threads for the life of the process. Only a
// clear answer means a graphics card: a probe that crashed or ran out of
// time (a rasteriser on a loaded machine, a driver that hangs) leaves SDL's
// software path, which draws the same picture everywhere.
bool only_software_opengl() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
#if defined(SDL_VIDEO_DRIVER_X11)
        // Xlib's own ending would run the launcher's exit handlers here.
        XSetIOErrorHandler([](Display*) -> int { _exit(1); });
#endif
        char answer = opengl_is_software() ? 's' : 'h';
        _exit(write(ends[1], &answer, 1) == 1 ? 0 : 1);
    }
    close(ends[1]);
    char answer = 's';
    pollfd ready = {ends[0], POLLIN, 0};
    if (child < 0)
        answer = 'h';
    else if (poll(&ready, 1, PROBE_LIMIT_MS) != 1 || read(ends[0], &answer, 1) != 1)
        answer = 's';
    close(ends[0]);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return answer == 's';
}

// SDL's own software path where OpenGL would be drawn by the CPU anyway:
// the same picture, at a tenth of the CPU and memory and without the
// rasteriser's threads. A choice made in the environment stands.
void choose_renderer() {
    if (std::getenv("SDL_RENDER_DRIVER") != nullptr || std::getenv("SDL_FRAMEBUFFER_ACCELERATION") != nullptr) return;
    if (!only_software_opengl()) return;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Whether the display's end of a connection is still there.
bool connection_open(int fd) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 0) < 0) return true;
    if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    char byte;
    return !(ready.revents & POLLIN) || recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

}  // namespace

WindowHost::WindowHost()
    : scaling_(scaling_asked(std::getenv("BRK2LNCH_SCALE"))),
      pixels_(TEXT_WIDTH * TEXT_HEIGHT),
      shown_(std::make_unique<pc::Display>()) {
    // The pointer is always there, as a mouse is on a desktop.
    pc::mouse_driver().installed = true;
}

WindowHost::~WindowHost() { finish(); }

bool WindowHost::connect(std::string& error) {
    // The launcher's own signal handling stays as it is.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A menu left open must not keep the desktop from blanking or locking.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    go_on_after_x_errors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    connected_ = true;
    return true;
}

uint64_t WindowHost::now_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A terminal shows the window's text twice; anything else open (a pipe, a
// file, a desktop's log) keeps it.
bool WindowHost::stdout_to_file() {
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 && !isatty(STDOUT_FILENO);
}

// The window opens here at the latest, and the 8x8 font is looked for
// here, so that neither takes from the steps of a fade.
void WindowHost::video_mode_changed() {
    open_window();
    if (pc::display().video_mode == pc::VIDEO_MODE_GRAPHICS) pc::graphics_font();
    repaint_due_ = true;
}

void WindowHost::open_window() {
    if (window_ != nullptr || !connected_) return;
    // Asked only now, so that a run that never opens the window (the help
    // into a pipe) does not pay for it; the child connects on its own.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    go_on_after_x_errors();
    choose_renderer();
    // An X server left without clients (an Xvfb of a test) resets and
    // refuses connections for a moment.
    bool connected = false;
    for (int attempt = 0; attempt < 20 && !(connected = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0); ++attempt)
        SDL_Delay(100);
    if (!connected) {
        std::fprintf(stderr, "brk2lnch: the window cannot be opened: %s\n", SDL_GetError());
        _exit(1);
    }
    // SDL's own handler, put in at its start, resets the screen's mode on
    // any error before it passes the error on.
    go_on_after_x_errors();
    window_ = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH,
                               WINDOW_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "brk2lnch: the window cannot be opened: %s\n", SDL_GetError());
        _exit(1);
    }
    // After the renderer, which may make the window anew for OpenGL.
    set_icon_and_least_size(window_);
    text_texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, TEXT_WIDTH, TEXT_HEIGHT);
    graphics_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          pc::GRAPHICS_WIDTH, pc::GRAPHICS_HEIGHT);
    SDL_Keymod locks = SDL_GetModState();
    keyboard_.set_locks((locks & KMOD_CAPS) != 0, (locks & KMOD_NUM) != 0);
    // Read now rather than in the middle of a frame.
    if (!pc::text_font().loaded)
        std::fprintf(stderr, "brk2lnch: no console font of 8 by 16 with a Unicode table in %s: text will not show\n",
                     pc::FONT_DIRECTORY);
    repaint_due_ = true;
}

TextLook WindowHost::look_now() {
    const pc::Display& display = pc::display();
    TextLook look;
    uint64_t now = now_ms();
    // Phases matter only where something blinks; elsewhere they stay put,
    // so that they change nothing.
    if (display.cursor_shape != pc::CURSOR_SHAPE_HIDDEN) look.cursor_on = (now / CURSOR_BLINK_MS) % 2 == 0;
    if (any_blinking(display)) look.blinking_on = (now / CHARACTER_BLINK_MS) % 2 == 0;
    if (pc::mouse_pointer_visible()) {
        look.pointer_column = pc::mouse_driver().x / 8;
        look.pointer_row = pc::mouse_driver().y / 8;
    }
    return look;
}

uint64_t WindowHost::next_blink_ms() {
    const pc::Display& display = pc::display();
    if (display.video_mode != pc::VIDEO_MODE_TEXT || hidden_) return NEVER;
    uint64_t now = now_ms(), next = NEVER;
    if (display.cursor_shape != pc::CURSOR_SHAPE_HIDDEN) next = (now / CURSOR_BLINK_MS + 1) * CURSOR_BLINK_MS;
    if (any_blinking(display)) next = std::min(next, (now / CHARACTER_BLINK_MS + 1) * CHARACTER_BLINK_MS);
    return next;
}

// Draws the picture when display memory, a blink phase or the pointer
// changed, or the window needs it. Returns whether what it shows changed.
bool WindowHost::present(bool force) {
    if (renderer_ == nullptr || hidden_) return false;
    follow_program_pointer();
    const pc::Display& display = pc::display();
    bool text = display.video_mode == pc::VIDEO_MODE_TEXT;
    TextLook look = text ? look_now() : TextLook{};
    if (!force && !repaint_due_ && display.generation == seen_generation_ && same_look(look, shown_look_)) return false;
    seen_generation_ = display.generation;
    bool changed = !same_picture(display, *shown_) || !same_look(look, shown_look_);
    if (!changed && !force && !repaint_due_) return false;
    repaint_due_ = false;
    *shown_ = display;
    shown_look_ = look;

    SDL_Texture* texture = text ? text_texture_ : graphics_texture_;
    int width = text ? TEXT_WIDTH : pc::GRAPHICS_WIDTH;
    if (text)
        draw_text_screen(display, pc::text_font(), look, pixels_.data());
    else
        draw_graphics_screen(display, pixels_.data());
    SDL_UpdateTexture(texture, nullptr, pixels_.data(), width * static_cast<int>(sizeof(Pixel)));
    int output_width = 0, output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    int height = text ? TEXT_HEIGHT : pc::GRAPHICS_HEIGHT;
    Steps steps = picture_steps(output_width, output_height, width, height, scaling_);
    draw_scaled(texture, width, height, steps);
    Area area = steps.area;
    if (on_drawn) on_drawn(Drawn{now_ms(), &display, renderer_, area});
    SDL_RenderPresent(renderer_);
    return changed;
}

// The picture into its area: each pixel repeated to the whole multiple and
// smoothed from there when the area is no whole multiple of the picture,
// else straight. The repeating is done here rather than by drawing into a
// texture, which not every renderer does in full.
void WindowHost::draw_scaled(SDL_Texture* picture, int width, int height, const Steps& steps) {
    SDL_Texture* shown = picture;
    if (steps.smoothed() && (steps.scaled_width != width || steps.scaled_height != height)) {
        if (scaled_width_ != steps.scaled_width || scaled_height_ != steps.scaled_height) {
            if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
            scaled_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                steps.scaled_width, steps.scaled_height);
            if (scaled_texture_ != nullptr) SDL_SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
            scaled_width_ = steps.scaled_width;
            scaled_height_ = steps.scaled_height;
            scaled_pixels_.resize(static_cast<size_t>(scaled_width_) * scaled_height_);
        }
        if (scaled_texture_ != nullptr) {
            repeat_pixels(pixels_.data(), width, height, scaled_width_ / width, scaled_height_ / height,
                          scaled_pixels_.data());
            SDL_UpdateTexture(scaled_texture_, nullptr, scaled_pixels_.data(),
                              scaled_width_ * static_cast<int>(sizeof(Pixel)));
            shown = scaled_texture_;
        }
    } else if (steps.smoothed()) {
        SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
    }
    SDL_Rect target = {steps.area.x, steps.area.y, steps.area.width, steps.area.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
    if (shown == picture) SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
}

Area WindowHost::area_in_window() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    bool text = pc::display().video_mode == pc::VIDEO_MODE_TEXT;
    return picture_steps(width, height, text ? TEXT_WIDTH : pc::GRAPHICS_WIDTH,
                         text ? TEXT_HEIGHT : pc::GRAPHICS_HEIGHT, scaling_)
        .area;
}

// Present, then wait in SDL's event wait for input, the wake-up moment, a
// typematic repeat or a blink. At the end of a pass that changed nothing,
// took no input and left no key in the buffer the next pass would do the
// same: the wait is then for input alone, so an idle menu costs no wake-ups.
void WindowHost::idle(uint64_t wake_at_ms, bool end_of_pass) {
    end_if_display_lost();
    open_window();
    pass_active_ = present() || pass_active_;
    if (end_of_pass && passes_to_hold_ > 0) --passes_to_hold_;
    bool quiet = end_of_pass && !pass_active_ && pc::keyboard_buffer_empty() && waiting_.empty();
    if (end_of_pass) pass_active_ = false;
    for (;;) {
        bool input = hand_over_events(end_of_pass);
        if (repeating_key_let_go()) keyboard_.stop_repeat();
        input = keyboard_.repeat_due(now_ms()) || input;
        present();
        if (input) {
            pass_active_ = true;
            return;
        }
        uint64_t now = now_ms();
        if (!quiet && now >= wake_at_ms) return;
        uint64_t until = std::min({quiet ? NEVER : wake_at_ms, keyboard_.next_repeat_ms(), next_blink_ms()});
        bool can_hand_over = !waiting_.empty() && passes_to_hold_ == 0;
        take_events(can_hand_over ? 0 : static_cast<int>(std::min(until > now ? until - now : 0, LONGEST_WAIT_MS)));
    }
}

// A key's release may wait for a pass (a long pause, as a curtain is): its
// typematic ends when it was let go, or its repeats would answer for it.
bool WindowHost::repeating_key_let_go() const {
    for (const SDL_Event& event : waiting_)
        if (event.type == SDL_KEYUP && pc_key_of(event.key.keysym.scancode) == keyboard_.repeating()) return true;
    return false;
}

// Waits up to timeout_ms for an event, then takes every one there is.
void WindowHost::take_events(int timeout_ms) {
    SDL_Event event;
    bool got = SDL_WaitEventTimeout(&event, timeout_ms) != 0;
    ++wake_ups;
    if (got) waiting_.push_back(event);
    while (SDL_PollEvent(&event)) waiting_.push_back(event);
}

// Hands the waiting events to the PC, up to the first that presses a key or
// changes its buttons. Returns whether the PC received input.
bool WindowHost::hand_over_events(bool end_of_pass) {
    bool input = false;
    while (!waiting_.empty() && passes_to_hold_ == 0) {
        SDL_Event event = waiting_.front();
        waiting_.pop_front();
        uint16_t buttons = pc::mouse_driver().buttons;
        bool taken = handle(event);
        input = taken || input;
        if ((taken && event.type == SDL_KEYDOWN) || pc::mouse_driver().buttons != buttons)
            passes_to_hold_ = pc::pass_ends_before_release(end_of_pass);
    }
    return input;
}

// Returns whether the PC received input.
bool WindowHost::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        // Closing the window is a confirmed quit.
        close_at_once_ = true;
        std::exit(0);
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            keyboard_.release_all();
            return true;
        }
        repaint_due_ = true;
        return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return handle_key(event);
    case SDL_MOUSEMOTION: return pointer_moved(event.motion.x, event.motion.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return button_changed(event.button.button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
    default: return false;
    }
}

// The desktop's own repeats are dropped: the keyboard makes its own.
bool WindowHost::handle_key(const SDL_Event& event) {
    SDL_Scancode scancode = event.key.keysym.scancode;
    bool enter = scancode == SDL_SCANCODE_RETURN;
    if (event.type == SDL_KEYUP) {
        if (enter && enter_taken_) {
            enter_taken_ = false;
            return false;
        }
        return keyboard_.key_up(scancode);
    }
    if (event.key.repeat != 0) return false;
    if (enter && keyboard_.modifiers().alt) {
        enter_taken_ = true;
        toggle_full_screen();
        return false;
    }
    return keyboard_.key_down(scancode, now_ms());
}

// Over the black bars the desktop's pointer shows and the PC's stays put.
bool WindowHost::pointer_moved(int x, int y) {
    int16_t virtual_x = 0, virtual_y = 0;
    over_picture_ = virtual_position(area_in_window(), x, y, virtual_x, virtual_y);
    SDL_ShowCursor(over_picture_ ? SDL_DISABLE : SDL_ENABLE);
    if (!over_picture_) return false;
    pc::mouse_input(virtual_x, virtual_y, buttons_);
    given_x_ = pc::mouse_driver().x;
    given_y_ = pc::mouse_driver().y;
    return true;
}

// A press reaches the PC only over the picture, and its release wherever it
// is made. The button acts where the PC's pointer shows.
bool WindowHost::button_changed(uint8_t button, bool down, int x, int y) {
    uint16_t bit = button_bit(button);
    if (bit == 0 || down == ((buttons_ & bit) != 0)) return false;
    const pc::MouseDriver& mouse = pc::mouse_driver();
    bool program_moved = mouse.x != given_x_ || mouse.y != given_y_;
    if (!program_moved && !pointer_moved(x, y) && down) return false;
    if (program_moved && down && !over_picture_) return false;
    buttons_ = static_cast<uint16_t>(down ? buttons_ | bit : buttons_ & ~bit);
    pc::mouse_input(mouse.x, mouse.y, buttons_);
    return true;
}

// The program moved the PC's pointer (the menu puts it at the top left when
// it draws itself anew): the desktop's follows while it is over the picture,
// so that both show the same cell.
void WindowHost::follow_program_pointer() {
    const pc::MouseDriver& mouse = pc::mouse_driver();
    if (mouse.x == given_x_ && mouse.y == given_y_) return;
    if (!over_picture_ || SDL_GetMouseFocus() != window_) return;
    Area area = area_in_window();
    SDL_WarpMouseInWindow(window_, area.x + (mouse.x * area.width + 639) / 640,
                          area.y + (mouse.y * area.height + 199) / 200);
    given_x_ = mouse.x;
    given_y_ = mouse.y;
}

// With a window manager, the desktop's full screen; without one nobody would
// carry it out (SDL would draw for the whole screen in a window that kept
// its size), so the window itself covers the screen, without borders.
void WindowHost::toggle_full_screen() {
    repaint_due_ = true;
    if (window_manager_present()) {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    if (covering_screen_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        covering_screen_ = false;
        return;
    }
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    covering_screen_ = true;
}

// An X display without a window manager says so by the missing
// _NET_SUPPORTING_WM_CHECK on its root window; elsewhere there is always one.
bool WindowHost::window_manager_present() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                    &items, &left, &value);
    if (value != nullptr) XFree(value);
    return status == Success && items == 1;
#else
    return true;
#endif
}

// The program brings its own window (a native port, or DOSBox); what it
// writes comes back onto the text screen, unless it has a terminal.
void WindowHost::before_program(const std::string&, const std::vector<std::string>&) {
    open_window();
    present();
    SDL_HideWindow(window_);
    hidden_ = true;
    // Started from a terminal, the program keeps it: it may ask there for a
    // key, and the player sits at it.
    catching_output_ = !isatty(STDOUT_FILENO) && program_output_.catch_output();
}

void WindowHost::after_program() {
    if (catching_output_) show_program_output(program_output_.take_output(), stdout_to_file());
    catching_output_ = false;
    // The display ended while the program ran (a logout): the run ends at
    // the launcher's next wait, once the program's start has cleaned up.
    display_lost_ = !display_open();
    if (display_lost_) return;
    // What was typed at the hidden window was meant for the program.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    waiting_.clear();
    passes_to_hold_ = 0;
    keyboard_.release_all();
    buttons_ = 0;
    pc::mouse_input(pc::mouse_driver().x, pc::mouse_driver().y, 0);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    hidden_ = false;
    repaint_due_ = true;
    present();
}

// Only an X display can be looked at without a call that would wait on it.
bool WindowHost::display_open() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ == nullptr || !SDL_GetWindowWMInfo(window_, &info)) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return connection_open(ConnectionNumber(info.info.x11.display));
#endif
    return true;
}

// Once: the exit handlers that follow may wait on the host too.
void WindowHost::end_if_display_lost() {
    if (!display_lost_ || ending_) return;
    ending_ = true;
    std::fprintf(stderr, "brk2lnch: the display has gone\n");
    std::exit(1);
}

void WindowHost::wait_for_key_or_close() {
    present(true);
    waiting_for_last_key_ = true;
    for (;;) {
        SDL_Event event;
        uint64_t now = now_ms(), next = next_blink_ms();
        int timeout = next == NEVER ? -1 : static_cast<int>(next > now ? next - now : 0);
        bool got = timeout < 0 ? SDL_WaitEvent(&event) != 0 : SDL_WaitEventTimeout(&event, timeout) != 0;
        if (got && (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.repeat == 0))) return;
        if (got && event.type == SDL_WINDOWEVENT) repaint_due_ = true;
        present();
    }
}

void WindowHost::finish() {
    if (finished_) return;
    finished_ = true;
    if (catching_output_) program_output_.take_output();
    // Nothing more goes to a display that has gone: a call would wait for
    // its answer for ever.
    display_lost_ = display_lost_ || !display_open();
    if (display_lost_) return;
    if (!close_at_once_ && connected_) {
        open_window();
        if (hidden_) SDL_ShowWindow(window_);
        hidden_ = false;
        // A log or a pipe has the message while the window shows it, not
        // only once the player has closed it.
        std::fflush(stdout);
        wait_for_key_or_close();
    }
    if (text_texture_ != nullptr) SDL_DestroyTexture(text_texture_);
    if (graphics_texture_ != nullptr) SDL_DestroyTexture(graphics_texture_);
    if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    text_texture_ = graphics_texture_ = scaled_texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (connected_) SDL_Quit();
    connected_ = false;
}

WindowHost* install_window_host(std::string& error) {
    static WindowHost host;
    if (!host.connect(error)) return nullptr;
    pc::install_host(&host);
    return &host;
}

}  // namespace window
