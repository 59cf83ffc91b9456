// SPDX-License-Identifier: GPL-2.0-or-later
// The window on an X server of the test's own: full screen without a window
// manager, and a display that ends while a game runs (a logout with the
// window hidden).
#include "support/fixtures.h"
#include "support/menu_fixture.h"
#include "support/window_run.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

// An X server of the test's own, on a display number it picks itself.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int ends[2];
        if (pipe(ends) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3",         "-noreset", "-screen",
                              "0",    "800x600x24", "-nolisten", "tcp",      nullptr};
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        std::string number;
        pollfd ready = {ends[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && poll(&ready, 1, 10000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        close(ends[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~PrivateDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Environment variables set for a test, put back after.
class Environment {
public:
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? setenv(it->first, it->second->c_str(), 1) : unsetenv(it->first);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

std::atomic<bool> menu_shown{false};

void watch_for_menu(const window::Drawn& drawn) {
    if (row_bytes(*drawn.display, 17).find("Warp to level:") != std::string::npos) menu_shown = true;
    watch_quit(*drawn.display);
}

// The X window's size as the server has it, asked on a connection of the
// script's own.
std::string window_size() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(child_host().sdl_window(), &info)) return "no window";
    static Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return "no display";
    Window root;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, info.info.x11.window, &root, &x, &y, &width, &height, &border, &depth);
    return std::to_string(width) + "x" + std::to_string(height);
}

// Alt+Enter, then the window's size once the server has changed it (the
// same size after 20 s: it never did).
std::string alt_enter() {
    std::string before = window_size(), after = before;
    push_keys({{SDL_SCANCODE_LALT, true},
               {SDL_SCANCODE_RETURN, true},
               {SDL_SCANCODE_RETURN, false},
               {SDL_SCANCODE_LALT, false}});
    wait_for([&] { return (after = window_size()) != before; });
    return after;
}

TEST(WindowXDisplay, AltEnterWithoutAWindowManagerCoversTheScreenAndComesBack) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no Xvfb";
    TempDir dir;
    write_game_folder(dir, "#!/bin/sh\nexit 0\n");
    Environment environment;
    environment.set("SDL_VIDEODRIVER", "x11");
    environment.set("DISPLAY", display.name());
    menu_shown = false;
    WindowRun run = run_in_window({"-skip"}, dir.path(), watch_for_menu, [] {
        wait_for([] { return menu_shown.load(); });
        note("size " + window_size());
        note("size " + alt_enter());
        note("size " + alt_enter());
        answer_quit_with_yes();
    });
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.notes,
              (std::vector<std::string>{"size 720x540", "size 800x600", "size 720x540", "question", "farewell"}));
}

TEST(WindowXDisplay, TheDisplayEndsDuringADosGame) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no Xvfb";
    TempDir dir, temporary;
    write_game_folder(dir, "MZ" + std::string(62, '\0'));
    // DOSBox's stand-in ends the X server while it "runs the game".
    write_file(dir.file("dosbox"),
               "#!/bin/sh\ncase \" $* \" in *\" -printconf \"*) exit 0;; esac\n"
               "kill " +
                   std::to_string(display.pid()) + "\nsleep 1\nexit 0\n");
    chmod(dir.file("dosbox").c_str(), 0755);
    Environment environment;
    environment.set("SDL_VIDEODRIVER", "x11");
    environment.set("DISPLAY", display.name());
    environment.set("BRK2LNCH_DOSBOX", dir.file("dosbox"));
    environment.set("TMPDIR", temporary.path());
    menu_shown = false;
    auto start = std::chrono::steady_clock::now();
    WindowRun run = run_in_window(
        {"-skip"}, dir.path(), watch_for_menu,
        [] {
            wait_for([] { return menu_shown.load(); });
            tap_key(SDL_SCANCODE_R);
        },
        WindowRunOptions{.limit_ms = 20000});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(run.exit_code, 1);
    EXPECT_LT(seconds, 15);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

// Xlib's answer to a protocol error is to end the program. SDL puts back the
// handler it found at its start when it ends; one set only after SDL's start
// left Xlib's own from there on: an error still on its way when the window
// closed (a wake-up sent to a window just gone) ended a clean exit with 1.
TEST(WindowXDisplay, AnXErrorAsTheWindowEndsDoesNotEndTheLauncher) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no Xvfb";
    Environment environment;
    environment.set("SDL_VIDEODRIVER", "x11");
    environment.set("DISPLAY", display.name());
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        window::WindowHost host;
        std::string error;
        if (!host.connect(error)) _exit(3);
        host.video_mode_changed();           // the window opens
        push_key(SDL_SCANCODE_SPACE, true);  // the key its last screen waits for
        host.finish();
        Display* late = XOpenDisplay(nullptr);
        if (late == nullptr) _exit(4);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.format = 32;
        XSendEvent(late, 0x3ffffff, False, NoEventMask, &event);  // no such window: BadWindow
        XSync(late, False);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: Xlib's handler ended it";
}

}  // namespace
