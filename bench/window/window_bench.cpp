// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's figures, each printed with its goal:
//   - idle on the menu: the host's returns from SDL's event wait, the
//     launcher thread's wake-ups as the kernel counts them (voluntary
//     context switches) and the process's CPU, over IDLE_MS;
//   - the title fade: the CPU it takes, as a share of one core, and the
//     pictures drawn and event waits left during it (no goal, see below);
//   - the process's memory (resident) and threads at the fade's end;
//   - the time to draw and present one changed frame, text and graphics,
//     at 1x (720 by 540) and at full-screen scale (1920 by 1080);
//   - what the shipped launcher costs from its start to the end of `-?`
//     (help into a pipe): CPU and page faults, beside dialog --version's.
//
//     window_bench [DATA_FILE]
//
// SDL_VIDEODRIVER chooses the driver (bench/window.sh runs it under Xvfb
// when it can: the offscreen driver has no event wait of its own and polls).
// Exit status 1 when a goal is missed or a measurement failed.
#include "../process_cpu.h"
#include "support/fixtures.h"
#include "support/window_run.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int IDLE_MS = 3000;
constexpr double IDLE_WAKE_UPS_GOAL = 1.0;  // a second
constexpr double IDLE_CPU_GOAL = 0.005;     // of one core
constexpr double FRAME_GOAL_MS = 16.0;      // one frame at 60 Hz
constexpr int FRAMES = 200;

using Clock = std::chrono::steady_clock;

long long voluntary_switches() {
    std::ifstream status("/proc/self/task/" + std::to_string(getpid()) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atoll(line.c_str() + 24);
    return -1;
}

// A field of /proc/self/status, in its own unit (kB for memory).
long long status_field(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::atoll(line.c_str() + std::strlen(name));
    return -1;
}

double number_after(const WindowRun& run, const std::string& tag) {
    std::vector<std::string> found = run.tagged(tag);
    return found.empty() ? -1 : std::atof(found.back().c_str());
}

bool report(const char* what, double value, const char* unit, double goal) {
    bool met = value >= 0 && value <= goal;
    std::printf("  %-52s %10.3f %-4s (goal <= %g) %s\n", what, value, unit, goal, met ? "ok" : "MISSED");
    return met;
}

std::atomic<int> menus{0};
std::atomic<bool> prompt{false};

void watch(const window::Drawn& drawn) {
    static bool fade_started = false;
    static int fade_frames = 0;
    static uint64_t fade_wake_ups = 0;
    const pc::Display& d = *drawn.display;
    if (d.video_mode == pc::VIDEO_MODE_GRAPHICS) {
        if (!prompt) ++fade_frames;
        if (!fade_started) fade_wake_ups = child_host().wake_ups;
        if (!fade_started)
            note("fade-start " + std::to_string(bench::cpu_time_ns(getpid())) + " " + std::to_string(drawn.at_ms));
        fade_started = true;
        if (d.text[23][11].character == 'P' && !prompt) {
            note("fade-end " + std::to_string(bench::cpu_time_ns(getpid())) + " " + std::to_string(drawn.at_ms));
            note("fade-frames " + std::to_string(fade_frames));
            note("fade-wake-ups " + std::to_string(child_host().wake_ups - fade_wake_ups));
            note("fade-memory " + std::to_string(status_field("VmRSS:") / 1024.0));
            note("fade-threads " + std::to_string(status_field("Threads:")));
            prompt = true;
        }
        return;
    }
    if (d.text[16][2].character == 'W') ++menus;
}

void quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

bool idle_figures(const std::string& folder) {
    WindowRun run = run_in_window({"-skip"}, folder, watch, [] {
        wait_for([] { return menus > 0; });
        sleep_ms(500);  // the first passes after the drawing
        uint64_t wake_ups = child_host().wake_ups;
        long long switches = voluntary_switches(), cpu = bench::cpu_time_ns(getpid());
        sleep_ms(IDLE_MS);
        note("idle-wake-ups " + std::to_string((child_host().wake_ups - wake_ups) * 1000.0 / IDLE_MS));
        note("idle-switches " + std::to_string((voluntary_switches() - switches) * 1000.0 / IDLE_MS));
        note("idle-cpu " + std::to_string((bench::cpu_time_ns(getpid()) - cpu) / (IDLE_MS * 1e6)));
        quit();
    });
    bool ok = run.exit_code == 0;
    std::printf("idle on the menu, %d ms:\n", IDLE_MS);
    ok = report("host's returns from the event wait", number_after(run, "idle-wake-ups"), "/s", IDLE_WAKE_UPS_GOAL) &&
         ok;
    ok = report("launcher thread's wake-ups", number_after(run, "idle-switches"), "/s", IDLE_WAKE_UPS_GOAL) && ok;
    ok = report("CPU, share of one core", number_after(run, "idle-cpu"), "", IDLE_CPU_GOAL) && ok;
    return ok;
}

// No goal: the figure shows what a desktop pays for the fade's 64 pictures
// (without a graphics card, on SDL's software path), and that the fade
// draws each step once.
bool fade_figures(const std::string& folder, const char* driver) {
    WindowRun run = run_in_window({}, folder, watch, [] {
        wait_for([] { return prompt.load(); });
        quit();
    });
    std::vector<std::string> start = run.tagged("fade-start"), end = run.tagged("fade-end");
    double share = -1, wall = -1;
    if (!start.empty() && !end.empty()) {
        long long cpu0 = 0, cpu1 = 0, t0 = 0, t1 = 0;
        std::sscanf(start[0].c_str(), "%lld %lld", &cpu0, &t0);
        std::sscanf(end[0].c_str(), "%lld %lld", &cpu1, &t1);
        wall = static_cast<double>(t1 - t0);
        share = (cpu1 - cpu0) / (wall * 1e6);
    }
    std::printf(
        "title fade, SDL video driver %s (%.0f ms from its first picture to the prompt, %.0f pictures drawn, %.0f "
        "wake-ups):\n",
        driver, wall, number_after(run, "fade-frames"), number_after(run, "fade-wake-ups"));
    std::printf("  %-52s %10.3f      (no goal)\n", "CPU, share of one core", share);
    std::printf("  %-52s %10.1f MB   (no goal)\n", "memory at the fade's end (resident)",
                number_after(run, "fade-memory"));
    std::printf("  %-52s %10.0f      (no goal)\n", "threads at the fade's end", number_after(run, "fade-threads"));
    return run.exit_code == 0;
}

// In a child of its own: the host without the launcher, frames presented
// one after another, each redrawn in full.
double frame_ms(int width, int height, uint8_t mode) {
    return figure_from_a_child([&] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        window::WindowHost* host = window::install_window_host(error);
        if (host == nullptr) return -1.0;
        pc::set_video_mode(mode);
        for (int i = 0; i < pc::TEXT_ROWS * pc::TEXT_COLUMNS; ++i)
            pc::display().text[i / 80][i % 80] = pc::Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7)};
        for (int i = 0; i < 64000; ++i) pc::display().frame[i] = static_cast<uint8_t>(i);
        SDL_SetWindowSize(host->sdl_window(), width, height);
        host->present_now();
        auto start = Clock::now();
        for (int frame = 0; frame < FRAMES; ++frame) host->present_now();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / FRAMES;
    });
}

bool frame_figures() {
    std::printf("one changed frame drawn and presented, %d frames each:\n", FRAMES);
    bool ok = true;
    ok = report("text at 1x (720x540)", frame_ms(720, 540, pc::VIDEO_MODE_TEXT), "ms", FRAME_GOAL_MS) && ok;
    ok = report("text at full-screen scale (1920x1080)", frame_ms(1920, 1080, pc::VIDEO_MODE_TEXT), "ms",
                FRAME_GOAL_MS) &&
         ok;
    ok = report("graphics at 1x (720x540)", frame_ms(720, 540, pc::VIDEO_MODE_GRAPHICS), "ms", FRAME_GOAL_MS) && ok;
    ok = report("graphics at full-screen scale (1920x1080)", frame_ms(1920, 1080, pc::VIDEO_MODE_GRAPHICS), "ms",
                FRAME_GOAL_MS) &&
         ok;
    return ok;
}

struct StartCost {
    double cpu_ms = -1;
    long page_faults = -1;
};

// A program from exec to its end, output into a pipe: the median CPU of 21
// runs and its page faults.
// `host` chooses the launcher's host; "" leaves the choice to it.
// The help's last line: once it is in the pipe, the help has been shown.
constexpr const char* HELP_END = " You can also use the mouse\n";

// From the exec to the end of its output into a pipe: the whole run for a
// program that then ends; for the window, which stays on the help until a
// key, up to the help's last line, after which it is ended.
StartCost start_cost(const std::vector<std::string>& command, const std::string& folder, const char* host = "") {
    std::vector<StartCost> runs;
    for (int run = 0; run < 21; ++run) {
        int ends[2];
        if (pipe(ends) != 0) return {};
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            int sink = open("/dev/null", O_WRONLY);
            if (sink < 0) std::_Exit(127);
            dup2(ends[1], STDOUT_FILENO);
            dup2(sink, STDERR_FILENO);
            close(ends[0]);
            // The launcher reads its data file before its options.
            if (chdir(folder.c_str()) != 0) std::_Exit(127);
            if (*host != '\0') setenv("BRK2LNCH_HOST", host, 1);
            if (std::strcmp(host, "terminal") == 0) unsetenv("DISPLAY");
            std::vector<char*> argv;
            for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            std::_Exit(127);
        }
        close(ends[1]);
        std::string output;
        char block[4096];
        for (ssize_t got; output.find(HELP_END) == std::string::npos && (got = read(ends[0], block, sizeof block)) > 0;)
            output.append(block, static_cast<size_t>(got));
        close(ends[0]);
        if (output.find(HELP_END) != std::string::npos) kill(child, SIGTERM);  // gone already, but for the window
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || (WIFEXITED(status) && WEXITSTATUS(status) == 127)) return {};
        double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        runs.push_back({cpu, usage.ru_minflt + usage.ru_majflt});
    }
    std::sort(runs.begin(), runs.end(), [](const StartCost& a, const StartCost& b) { return a.cpu_ms < b.cpu_ms; });
    return runs[runs.size() / 2];
}

void start_figures(const std::string& folder) {
    char self[4096] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string launcher = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
    launcher = launcher.substr(0, launcher.rfind('/')) + "/../brk2lnch";
    std::printf("exec to the end of -?'s help in a pipe (the window then waits for a key), median of 21:\n");
    StartCost dialog = start_cost({"dialog", "--version"}, folder);
    for (const char* host : {"terminal", "window"}) {
        StartCost help = start_cost({launcher, "-?"}, folder, host);
        std::string what = std::string("brk2lnch -?, BRK2LNCH_HOST=") + host;
        std::printf("  %-52s %10.2f ms   %5ld page faults\n", what.c_str(), help.cpu_ms, help.page_faults);
    }
    std::printf("  %-52s %10.2f ms   %5ld page faults\n", "dialog --version, for comparison", dialog.cpu_ms,
                dialog.page_faults);
}

}  // namespace

int main(int argc, char** argv) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    std::printf("window host, SDL video driver %s\n", driver != nullptr ? driver : "offscreen");
    TempDir folder;
    if (argc > 1) {
        std::ifstream in(argv[1], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write_file(folder.file("brk2lnch.dat"), bytes);
    } else {
        write_standard_data_file(folder.path());
    }
    bool ok = idle_figures(folder.path());
    ok = fade_figures(folder.path(), driver != nullptr ? driver : "offscreen") && ok;
    ok = frame_figures() && ok;
    start_figures(folder.path());
    return ok ? 0 : 1;
}
