// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host's input figures, through a pseudo-terminal on the menu
// after -skip, each printed with its goal:
//   - a held Down for 1 s, in a terminal without key releases (auto-repeat,
//     30 presses a second, each its own write) and in one that reports them
//     (kitty): levels moved, and the time from the last repeat or the
//     release to the last movement, and what holding it costs (CPU and
//     wake-ups while it is down, no goal);
//   - wake-ups on the title's prompt for 5 s (block symbols, sixels, kitty
//     images): none;
//   - wake-ups while idle for 10 s (voluntary context switches), beside a
//     blocking ncurses program (dialog) idle in the same run.
//
//     input_bench [LAUNCHER [DIALOG]]
//
// Exit status 1 when a goal is missed or a measurement failed.
#include "bench_report.h"
#include "e2e/pty_screen.h"
#include "process_cpu.h"
#include "support/fixtures.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto IDLE_TIME = 10s;
constexpr auto REPEAT_INTERVAL = 33ms;
constexpr int REPEATS = 30;

using bench::all_goals_met;
using bench::fail;
using bench::format;

void report(const std::string& figure, const std::string& goal, bool met) { bench::report(figure, goal, met, 72); }

// The level at the top of the list (names are "Level N"); 0 when none shows.
// The list moves at once, the status line only after the arrow's pause.
int shown_level(const e2e::PtyScreen& s) {
    std::string name = s.text(4, 4, 9);
    return name.rfind("Level ", 0) == 0 ? std::atoi(name.c_str() + 6) : 0;
}

bool menu_ready(const e2e::PtyScreen& s) { return shown_level(s) == 1 && s.has_text(45, 13, "∞"); }

// Voluntary context switches of every thread of a process: each is a sleep.
long long voluntary_switches(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    long long total = 0;
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atoll(line.c_str() + 24);
        }
    }
    closedir(dir);
    return total;
}

struct Hold {
    int moved = 0;
    double settle_ms = 0;  // from the last repeat or the release to the last movement
    double cpu_share = 0;  // of one core, while the key is down
    double wake_ups = 0;   // a second, while the key is down
};

// Pumps the screen until `until`, noting when the level last changed.
void watch(e2e::PtyScreen& s, Clock::time_point until, int& level, Clock::time_point& last_move) {
    while (Clock::now() < until) {
        s.pump(2ms);
        int now_level = shown_level(s);
        if (now_level != level) {
            level = now_level;
            last_move = Clock::now();
        }
    }
}

Hold hold_down(e2e::PtyScreen& s, bool kitty) {
    int level = shown_level(s), start_level = level;
    auto last_move = Clock::now();
    auto next = Clock::now(), pressed = next;
    long long cpu_before = bench::cpu_time_ns(s.pid()), switches_before = voluntary_switches(s.pid());
    for (int i = 0; i < REPEATS; ++i) {
        if (!kitty || i == 0) s.send(kitty ? "\x1b[1;1:1B" : std::string(e2e::keys::down));
        next += REPEAT_INTERVAL;
        watch(s, next, level, last_move);
    }
    if (kitty) s.send("\x1b[1;1:3B");
    auto let_go = kitty ? Clock::now() : next - REPEAT_INTERVAL;
    double held_s = std::chrono::duration<double>(Clock::now() - pressed).count();
    double cpu_share = (bench::cpu_time_ns(s.pid()) - cpu_before) / 1e9 / held_s;
    double wake_ups = (voluntary_switches(s.pid()) - switches_before) / held_s;
    watch(s, Clock::now() + 1500ms, level, last_move);
    return {level - start_level, std::chrono::duration<double, std::milli>(last_move - let_go).count(), cpu_share,
            wake_ups};
}

void measure_hold(const std::string& launcher, const std::string& directory, bool kitty) {
    e2e::Launch launch;
    launch.program = launcher;
    launch.directory = directory;
    launch.arguments = {"-skip"};
    launch.replies = kitty ? e2e::Replies::kitty() : e2e::Replies::xterm();
    e2e::PtyScreen s(launch);
    if (!s.wait_until(menu_ready, 10000ms) || !s.wait_quiet(500ms)) return fail("the menu did not settle", s);
    Hold hold = hold_down(s, kitty);
    const char* terminal = kitty ? "kitty (releases)" : "legacy (auto-repeat)";
    report(std::string("Down held 1 s, ") + terminal + format(": %.0f levels", hold.moved), "6 to 8 (150 ms steps)",
           hold.moved >= 6 && hold.moved <= 8);
    report(std::string("Down held 1 s, ") + terminal +
               format(": last movement %.0f ms after the last key", hold.settle_ms),
           "at most 200 ms", hold.settle_ms <= 200);
    std::printf("  Down held 1 s, %s: %.2f %% of one core, %.0f wake-ups a second while held\n", terminal,
                hold.cpu_share * 100, hold.wake_ups);
}

void measure_idle(const std::string& launcher, const std::string& dialog, const std::string& directory) {
    e2e::Launch launch;
    launch.program = launcher;
    launch.directory = directory;
    launch.arguments = {"-skip"};
    launch.replies = e2e::Replies::xterm();
    e2e::PtyScreen s(launch);
    e2e::Launch peer_launch;
    peer_launch.program = dialog;
    peer_launch.directory = directory;
    peer_launch.arguments = {"--msgbox", "Brakmoor", "10", "40"};
    e2e::PtyScreen peer(peer_launch);
    if (!s.wait_until(menu_ready, 10000ms) || !s.wait_quiet(500ms)) return fail("the menu did not settle", s);
    if (!peer.wait_until([](const e2e::PtyScreen& p) { return p.find_text("Brakmoor").has_value(); }, 5000ms))
        return fail("dialog did not start", peer);
    peer.wait_quiet(300ms);
    long long before = voluntary_switches(s.pid()), peer_before = voluntary_switches(peer.pid());
    size_t bytes_before = s.output().size();
    auto start = Clock::now();
    s.pump(IDLE_TIME);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double wakeups = (voluntary_switches(s.pid()) - before) / seconds;
    double peer_wakeups = (voluntary_switches(peer.pid()) - peer_before) / seconds;
    peer.pump(10ms);
    report(format("wake-ups while idle for 10 s: %.2f a second", wakeups) + format(" (dialog: %.2f)", peer_wakeups),
           "at most 0.5 a second", before >= 0 && wakeups <= 0.5);
    double bytes = static_cast<double>(s.output().size() - bytes_before);
    report(format("output while idle for 10 s: %.0f bytes", bytes), "0", bytes == 0);
}

// The title's prompt waits for a key: once the picture is complete, the
// host sleeps until input, whatever draws the picture.
void measure_title_prompt(const std::string& launcher, const std::string& directory, const char* name,
                          const e2e::Replies& replies) {
    e2e::Launch launch;
    launch.program = launcher;
    launch.directory = directory;
    launch.replies = replies;
    e2e::PtyScreen s(launch);
    // Sixels and kitty images draw the prompt into the picture: the fade's
    // time, then a picture that no longer changes.
    s.pump(2500ms);
    if (!s.wait_quiet(1000ms, 20000ms)) return fail("the title prompt did not settle", s);
    long long before = voluntary_switches(s.pid());
    s.pump(5000ms);
    long long wakeups = voluntary_switches(s.pid()) - before;
    report(std::string("wake-ups on the title prompt for 5 s, ") + name + ": " + std::to_string(wakeups), "0",
           before >= 0 && wakeups == 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string launcher = argc > 1 ? argv[1] : e2e::launcher_binary;
    std::string dialog = argc > 2 ? argv[2] : "/usr/bin/dialog";
    TempDir dir;
    write_standard_data_file(dir.path());
    std::printf("  (pseudo-terminal 80x25, TERM=xterm-256color)\n");
    measure_hold(launcher, dir.path(), false);
    measure_hold(launcher, dir.path(), true);
    e2e::Replies sixel = e2e::Replies::xterm();
    sixel.primary_attributes = "\x1b[?62;4;22c";
    measure_title_prompt(launcher, dir.path(), "block symbols", e2e::Replies::xterm());
    measure_title_prompt(launcher, dir.path(), "sixels", sixel);
    measure_title_prompt(launcher, dir.path(), "kitty images", e2e::Replies::kitty());
    if (access(dialog.c_str(), X_OK) == 0) {
        measure_idle(launcher, dialog, dir.path());
    } else {
        std::printf("  measurement failed: %s is not there\n", dialog.c_str());
        all_goals_met = false;
    }
    return all_goals_met ? 0 : 1;
}
