// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host's figures, measured through a pseudo-terminal on the
// menu after -skip, each printed with its goal:
//   - CPU time while idle for 10 s;
//   - bytes sent per idle second once the screen has settled;
//   - bytes sent for the first complete menu, against ncurses painting the
//     same cells (taken from the launcher's screen at run time);
//   - time from a key's bytes to the screen update, over 200 keys;
//   - how much later the menu starts in a terminal that answers no query.
//
//     terminal_bench [LAUNCHER [NCURSES_MENU]]
//
// Exit status 1 when a goal is missed or a measurement failed.
#include "bench_report.h"
#include "e2e/pty_screen.h"
#include "process_cpu.h"
#include "support/fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto IDLE_TIME = 10s;
constexpr int KEY_COUNT = 200;
constexpr double FRAME_MS = 16.0;

using bench::all_goals_met;
using bench::fail;
using bench::format;
using bench::report;

std::string status_prefix(int level) { return "Warp to level: " + std::to_string(level) + "   Control: "; }

bool menu_ready(const e2e::PtyScreen& s) { return s.has_text(4, 17, status_prefix(1)) && s.has_text(45, 13, "∞"); }

e2e::Launch launch_in(const std::string& program, const std::string& directory) {
    e2e::Launch launch;
    launch.program = program;
    launch.directory = directory;
    // An xterm-like terminal: answers device attributes, no kitty protocol.
    launch.replies = e2e::Replies::xterm();
    return launch;
}

// Palette index as the launcher's output chose it (0-15, or 16-255 where
// the terminal has 256 colours, as ncurses then paints them too), or -1 for
// the terminal's default colour.
int palette_index(const e2e::Colour& colour) {
    constexpr int VGA_TO_ANSI[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    if (colour.is_default) return -1;
    if (colour.index >= 0) return colour.index;
    return colour.vga() >= 0 ? VGA_TO_ANSI[colour.vga()] : 7;
}

std::string capture_cells(const e2e::PtyScreen& s) {
    std::string cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            e2e::Cell cell = s.cell(column, row);
            cells += std::to_string(palette_index(cell.shown_foreground())) + " " +
                     std::to_string(palette_index(cell.shown_background())) + " " + cell.text + "\n";
        }
    }
    return cells;
}

// Cells where the screen differs from captured cells, in text or shown colour.
int differing_cells(const e2e::PtyScreen& screen, const std::string& cells) {
    std::istringstream left(capture_cells(screen)), right(cells);
    int count = 0;
    for (std::string l, r; std::getline(left, l) && std::getline(right, r);) count += l != r;
    return count;
}

void measure_idle(e2e::PtyScreen& s) {
    long long cpu_before = bench::cpu_time_ns(s.pid());
    size_t bytes_before = s.output().size();
    auto start = Clock::now();
    s.pump(IDLE_TIME);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu_percent = (bench::cpu_time_ns(s.pid()) - cpu_before) / 1e9 / seconds * 100.0;
    double bytes_per_second = (s.output().size() - bytes_before) / seconds;
    report(format("CPU while idle for 10 s: %.3f %% of one core", cpu_percent), "under 1 %", cpu_percent < 1.0);
    report(format("output while idle: %.1f bytes per second", bytes_per_second), "0", bytes_per_second == 0);
}

// PgDn and PgUp in turn, so the level goes 1, 2, 1, ... and no key pauses.
void measure_key_latency(e2e::PtyScreen& s) {
    std::vector<double> latencies;
    for (int i = 0; i < KEY_COUNT; ++i) {
        int level = i % 2 == 0 ? 2 : 1;
        auto sent = Clock::now();
        s.send(i % 2 == 0 ? e2e::keys::page_down : e2e::keys::page_up);
        bool updated = s.wait_until(
            [&](const e2e::PtyScreen& p) {
                return p.has_text(4, 17, status_prefix(level)) &&
                       p.has_text(4, 4, "Level " + std::to_string(level) + " ");
            },
            2000ms);
        if (!updated) return fail("key " + std::to_string(i) + " did not update the screen", s);
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        s.wait_quiet(30ms);
    }
    std::sort(latencies.begin(), latencies.end());
    double median = latencies[latencies.size() / 2];
    double p99 = latencies[(latencies.size() * 99 + 99) / 100 - 1];
    report(format("key to screen update (200 keys), median: %.2f ms", median), "under one frame, 16 ms",
           median < FRAME_MS);
    report(format("key to screen update (200 keys), 99th percentile: %.2f ms", p99), "under one frame, 16 ms",
           p99 < FRAME_MS);
}

// Returns the bytes ncurses sends to paint these cells, or -1.
long ncurses_bytes(const std::string& program, const std::string& directory, const std::string& cells) {
    std::string cells_file = directory + "/menu.cells";
    write_file(cells_file, cells);
    e2e::Launch launch = launch_in(program, directory);
    launch.arguments = {cells_file};
    e2e::PtyScreen s(launch);
    bool painted = s.wait_until([&](const e2e::PtyScreen& p) { return differing_cells(p, cells) == 0; }, 5000ms);
    s.wait_quiet(500ms);
    if (!painted) {
        fail(std::to_string(differing_cells(s, cells)) + " cells of the ncurses screen differ from the launcher's", s);
        return -1;
    }
    long bytes = static_cast<long>(s.output().size());
    s.send("q");
    s.wait_exit();
    return bytes;
}

// Milliseconds from the start to the menu's top row, the median of five.
double startup_ms(const std::string& launcher, const std::string& directory, const e2e::Replies& replies) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        e2e::Launch launch = launch_in(launcher, directory);
        launch.arguments = {"-skip"};
        launch.replies = replies;
        auto started = Clock::now();
        e2e::PtyScreen s(launch);
        if (!s.wait_until([](const e2e::PtyScreen& p) { return p.has_text(2, 1, "──[X]"); }, 5000ms)) return -1;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void measure_startup_delay(const std::string& launcher, const std::string& directory) {
    double answering = startup_ms(launcher, directory, e2e::Replies::xterm());
    double silent = startup_ms(launcher, directory, e2e::Replies::none());
    if (answering < 0 || silent < 0) {
        std::printf("  measurement failed: the menu did not start\n");
        all_goals_met = false;
        return;
    }
    double delay = silent - answering;
    report(format("start-up delay by a terminal that never answers: %.1f ms", delay) + format(" (%.0f", silent) +
               format(" against %.0f)", answering),
           "no more than 100 ms", delay <= 100.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string launcher = argc > 1 ? argv[1] : e2e::launcher_binary;
    std::string ncurses_menu = argc > 2 ? argv[2] : NCURSES_MENU_BINARY;
    TempDir dir;
    write_standard_data_file(dir.path());
    std::printf("  (pseudo-terminal 80x25, TERM=xterm-256color, no COLORTERM, terminal answers device attributes)\n");

    e2e::Launch launch = launch_in(launcher, dir.path());
    launch.arguments = {"-skip"};
    e2e::PtyScreen s(launch);
    if (!s.wait_until(menu_ready, 10000ms) || !s.wait_quiet(500ms)) {
        fail("the menu did not appear and settle", s);
        return 1;
    }
    long menu_bytes = static_cast<long>(s.output().size());
    std::string cells = capture_cells(s);

    measure_idle(s);
    measure_key_latency(s);
    s.send(e2e::keys::escape);
    if (s.wait_for_text(30, 13, "Quit Brakmoor? [Y/N]")) s.send("y");
    s.wait_exit();

    long yardstick = ncurses_bytes(ncurses_menu, dir.path(), cells);
    if (yardstick >= 0) {
        report("first complete menu, 256 colours: " + std::to_string(menu_bytes) +
                   " bytes; ncurses: " + std::to_string(yardstick),
               "no more bytes than ncurses", menu_bytes <= yardstick);
    }
    measure_startup_delay(launcher, dir.path());
    return all_goals_met ? 0 : 1;
}
