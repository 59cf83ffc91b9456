// SPDX-License-Identifier: GPL-2.0-or-later
// The title fade's figures, measured on the shipped launcher through a
// pseudo-terminal of 80 by 25, as an xterm-like terminal with 256 colours
// (block symbols), with sixels, and with kitty graphics, at cells of 8x16,
// 16x32 and 32x64 pixels, each printed with its goal:
//   - the fade's wall time, from the first frame of the picture to the last
//     one (the prompt's), against FADE_MS;
//   - the launcher's CPU time over that span, as a share of one core;
//   - the bytes the whole fade sent.
//
//     title_fade_bench LAUNCHER [DATA_FILE]
//
// FADE_ONLY=TEXT in the environment measures only the kinds whose name
// holds TEXT ("symbols", "sixels", "kitty"), for profiling one of them.
// Without a data file the test fixture's is used. Exit status 1 when a goal
// is missed or a measurement failed.
#include "../data_file.h"
#include "../process_cpu.h"
#include "e2e/pty_screen.h"
#include "support/fixtures.h"
#include "title/title_sequence.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int RUNS = 3;
constexpr double WALL_GOAL = 0.05;  // within 5% of FADE_MS
constexpr double CPU_GOAL = 0.03;   // at most 3% of one core

struct CellSize {
    int width, height;
};
constexpr CellSize CELL_SIZES[] = {{8, 16}, {16, 32}, {32, 64}};

struct TerminalKind {
    const char* name;
    e2e::Replies replies;
    // What the first frame of the picture begins with, in the output.
    const char* first_frame;
};

std::vector<TerminalKind> terminal_kinds() {
    e2e::Replies sixel = e2e::Replies::xterm();
    sixel.primary_attributes = "\x1b[?62;4;22c";
    return {{"block symbols, 256 colours", e2e::Replies::xterm(), "\x1b[48;5;"},
            {"sixels", sixel, "\x1bP"},
            {"kitty graphics", e2e::Replies::kitty(), "\x1b_Ga=T"}};
}

struct Fade {
    bool measured = false;
    double wall_ms = 0;
    double cpu_share = 0;
    size_t bytes = 0;
    std::string screen;
};

// From the first frame to the last byte before the output goes quiet: the
// frame with the prompt, which then waits for a key.
Fade measure_fade(const std::string& launcher, const std::string& directory, const TerminalKind& kind, CellSize cell) {
    e2e::Launch launch;
    launch.cell_width_px = cell.width;
    launch.cell_height_px = cell.height;
    launch.program = launcher;
    launch.directory = directory;
    launch.replies = kind.replies;
    launch.environment = {{"COLORTERM", ""}};
    e2e::PtyScreen screen(launch);
    Fade fade;
    Clock::time_point give_up = Clock::now() + 10s;
    while (Clock::now() < give_up && screen.output().find(kind.first_frame) == std::string::npos) screen.pump(1ms);
    Clock::time_point first_frame = Clock::now();
    size_t first_byte = screen.output().find(kind.first_frame);
    long long first_cpu = bench::cpu_time_ns(screen.pid());
    bool quiet = screen.wait_quiet(500ms, 10s);
    long long last_cpu = bench::cpu_time_ns(screen.pid());
    fade.screen = screen.describe();
    if (Clock::now() >= give_up || !quiet || first_cpu < 0 || last_cpu < 0) return fade;
    fade.measured = true;
    fade.wall_ms = std::chrono::duration<double, std::milli>(screen.last_output_time() - first_frame).count();
    fade.cpu_share = (last_cpu - first_cpu) / 1e6 / fade.wall_ms;
    fade.bytes = screen.output().size() - first_byte;
    return fade;
}

bool report_kind(const std::string& launcher, const std::string& directory, const TerminalKind& kind, CellSize cell) {
    std::vector<double> walls, shares, bytes;
    for (int run = 0; run < RUNS; ++run) {
        Fade fade = measure_fade(launcher, directory, kind, cell);
        if (!fade.measured) {
            std::printf("  %s: measurement failed, no picture or no end within 10 s\n%s", kind.name,
                        fade.screen.c_str());
            return false;
        }
        walls.push_back(fade.wall_ms);
        shares.push_back(fade.cpu_share);
        bytes.push_back(static_cast<double>(fade.bytes));
    }
    std::sort(walls.begin(), walls.end());
    std::sort(shares.begin(), shares.end());
    std::sort(bytes.begin(), bytes.end());
    double wall = walls[RUNS / 2], share = shares[RUNS / 2];
    double off = (wall - static_cast<double>(FADE_MS)) / static_cast<double>(FADE_MS);
    bool wall_met = std::abs(off) <= WALL_GOAL, cpu_met = share < CPU_GOAL;
    char line[160];
    std::printf("  %s, cells of %dx%d pixels (median of %d runs)\n", kind.name, cell.width, cell.height, RUNS);
    std::snprintf(line, sizeof line, "fade wall time %.0f ms against %llu ms (%+.1f%%)", wall,
                  static_cast<unsigned long long>(FADE_MS), off * 100);
    std::printf("    %-56s goal: %-24s %s\n", line, "within 5%", wall_met ? "met" : "MISSED");
    std::snprintf(line, sizeof line, "CPU during the fade %.1f%% of one core", share * 100);
    std::printf("    %-56s goal: %-24s %s\n", line, "at most 3% of one core", cpu_met ? "met" : "MISSED");
    std::printf("    bytes sent for the whole fade: %.0f\n", bytes[RUNS / 2]);
    return wall_met && cpu_met;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: title_fade_bench LAUNCHER [DATA_FILE]\n");
        return 2;
    }
    TempDir dir;
    bench::lay_out_data_file(dir, argc > 2 ? argv[2] : nullptr);
    bool all_met = true;
    const char* only = std::getenv("FADE_ONLY");
    for (const TerminalKind& kind : terminal_kinds())
        for (CellSize cell : CELL_SIZES)
            if (only == nullptr || std::strstr(kind.name, only) != nullptr)
                all_met = report_kind(argv[1], dir.path(), kind, cell) && all_met;
    return all_met ? 0 : 1;
}
