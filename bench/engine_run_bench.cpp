// SPDX-License-Identifier: GPL-2.0-or-later
// R to the game's start with the shipped launcher in a pseudo-terminal: an
// installed engine, started where the folder has no doom2.exe, beside a
// native doom2.exe. Both games are stand-ins that note the moment they
// start and end at once; the engine's is a program named chocolate-doom on
// the PATH, so that the launcher's whole way is measured (the engine and
// IWAD look-ups, the engine's config made and updated) and not the engine's
// own start. Five Runs each; medians.
//
//     engine_run_bench LAUNCHER
//
// Exit status 1 when a goal is missed or a measurement failed.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;  // the stand-ins' `date` shares it
using Millis = std::chrono::duration<double, std::milli>;

constexpr int RUNS = 5;
const std::string PROMPT = "Press any key continue...";

bool menu_ready(const e2e::PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }

void write_program(const std::string& path, const std::string& starts_file) {
    write_file(path, "#!/bin/sh\ndate +%s%N >> '" + starts_file + "'\n");
    chmod(path.c_str(), 0755);
}

Clock::time_point last_start(const std::string& file) {
    std::ifstream in(file);
    long long ns = 0;
    for (long long read; in >> read;) ns = read;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

// The median of R to the game's start, over RUNS Runs in `folder`.
std::optional<double> r_to_start(const std::string& launcher, const TempDir& folder, const std::string& starts_file,
                                 const std::map<std::string, std::string>& environment) {
    e2e::Launch launch;
    launch.program = launcher;
    launch.arguments = {"-skip"};
    launch.directory = folder.path();
    launch.replies = e2e::Replies::xterm();
    launch.environment = environment;
    e2e::PtyScreen s(launch);
    if (!s.wait_until(menu_ready, 10000ms) || !s.wait_quiet(300ms)) return {};
    std::vector<double> times;
    for (int i = 0; i < RUNS; ++i) {
        auto run_at = Clock::now();
        s.send("r");
        if (!s.wait_until([](const e2e::PtyScreen& p) { return p.find_text(PROMPT).has_value(); }, 30000ms)) return {};
        times.push_back(Millis(last_start(starts_file) - run_at).count());
        s.send(" ");
        if (!s.wait_until(menu_ready, 10000ms)) return {};
        s.wait_quiet(300ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: engine_run_bench LAUNCHER\n");
        return 2;
    }
    TempDir native, engine, bin, home;
    for (const TempDir* folder : {&native, &engine}) {
        write_standard_data_file(folder->path());
        write_file(folder->file("DEFAULT.CFG"), "mouse_sensitivity\t\t5\r\nsfx_volume\t\t8\r\nmusic_volume\t\t8\r\n");
    }
    write_program(native.file("doom2.exe"), bin.file("native-starts.txt"));
    write_program(bin.file("chocolate-doom"), bin.file("engine-starts.txt"));
    write_file(engine.file("doom2.wad"), "IWAD");
    const char* path = std::getenv("PATH");
    std::map<std::string, std::string> environment = {
        {"HOME", home.path()}, {"PATH", bin.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")}};

    std::printf("  (stand-ins for both games, which end at once; medians of %d Runs)\n", RUNS);
    std::optional<double> to_native = r_to_start(argv[1], native, bin.file("native-starts.txt"), environment);
    std::optional<double> to_engine = r_to_start(argv[1], engine, bin.file("engine-starts.txt"), environment);
    if (!to_native || !to_engine) {
        std::printf("  measurement failed\n");
        return 1;
    }
    char figure[96];
    std::snprintf(figure, sizeof figure, "R to a native doom2.exe's start: %.0f ms", *to_native);
    std::printf("  %-66s goal: %-28s %s\n", figure, "none: banner and pause 2340", "-");
    double slower = *to_engine - *to_native;
    bool met = slower <= 100;
    std::snprintf(figure, sizeof figure, "R to the engine's start (no doom2.exe): %.0f ms (%+.0f ms)", *to_engine,
                  slower);
    std::printf("  %-66s goal: %-28s %s\n", figure, "within 100 ms of doom2.exe's", met ? "met" : "MISSED");
    return met ? 0 : 1;
}
