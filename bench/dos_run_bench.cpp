// SPDX-License-Identifier: GPL-2.0-or-later
// A DOS doom2.exe's way through DOSBox, measured with the shipped launcher in
// a pseudo-terminal, the DOS stand-in as the game and the real DOSBox on
// SDL's dummy drivers. Five Runs; medians, each with its goal:
//   - R to the stand-in's start, and its parts: the launcher's own banner and
//     pause, the look-up of the player's DOSBox configuration, DOSBox's start;
//   - the stand-in's end to "Press any key continue...", and a key to the
//     menu drawn again.
// DOSBox is reached through a wrapper that notes when each DOSBox starts.
//
//     dos_run_bench LAUNCHER DOS_STAND_IN
//
// Exit status 1 when a goal is missed or a measurement failed.
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;  // file times and the wrapper's `date` share it
using Millis = std::chrono::duration<double, std::milli>;

constexpr int RUNS = 5;
const std::string PROMPT = "Press any key continue...";

bool all_goals_met = true;

bool menu_ready(const e2e::PtyScreen& s) { return s.has_text(4, 17, "Warp to level: 1") && s.has_text(45, 13, "∞"); }

// What one Run took, in milliseconds.
struct RunTimes {
    double to_lookup = 0;     // R to the first DOSBox start (-printconf)
    double lookup = 0;        // to the DOSBox that runs the game
    double dosbox_start = 0;  // to the stand-in's first instruction's file
    double to_prompt = 0;     // the stand-in's last write to the prompt
    double to_menu = 0;       // the key after the prompt to the menu
    double run_to_start() const { return to_lookup + lookup + dosbox_start; }
};

Clock::time_point file_time(const std::string& file) {
    struct stat info;
    stat(file.c_str(), &info);
    auto since_epoch = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since_epoch));
}

// The times the wrapper noted, in nanoseconds since the epoch, one a line.
std::vector<Clock::time_point> wrapper_starts(const std::string& file) {
    std::vector<Clock::time_point> starts;
    std::ifstream in(file);
    for (long long ns; in >> ns;)
        starts.push_back(Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns))));
    return starts;
}

// Notes the first moment `file` exists, looking every millisecond.
class FileWatch {
public:
    explicit FileWatch(std::string file) : file_(std::move(file)), thread_([this] { watch(); }) {}
    ~FileWatch() {
        stop_ = true;
        thread_.join();
    }
    std::optional<Clock::time_point> seen() const { return seen_ ? std::optional(seen_at_) : std::nullopt; }

private:
    void watch() {
        while (!stop_ && !std::filesystem::exists(file_)) std::this_thread::sleep_for(1ms);
        seen_at_ = Clock::now();
        seen_ = !stop_;
    }
    std::string file_;
    std::atomic<bool> stop_{false}, seen_{false};
    Clock::time_point seen_at_;
    std::thread thread_;
};

std::optional<RunTimes> one_run(e2e::PtyScreen& s, const TempDir& folder, const std::string& starts_file) {
    std::filesystem::remove(folder.file("RECORD.TXT"));
    std::filesystem::remove(starts_file);
    RunTimes times;
    FileWatch record(folder.file("RECORD.TXT"));
    auto run_at = Clock::now();
    s.send("r");
    if (!s.wait_until([](const e2e::PtyScreen& p) { return p.find_text(PROMPT).has_value(); }, 30000ms)) return {};
    auto prompt_at = Clock::now();
    std::vector<Clock::time_point> dosbox = wrapper_starts(starts_file);
    if (!record.seen() || dosbox.size() != 2) return {};
    times.to_lookup = Millis(dosbox[0] - run_at).count();
    times.lookup = Millis(dosbox[1] - dosbox[0]).count();
    times.dosbox_start = Millis(*record.seen() - dosbox[1]).count();
    times.to_prompt = Millis(prompt_at - file_time(folder.file("RECORD.TXT"))).count();
    auto key_at = Clock::now();
    s.send(" ");
    if (!s.wait_until(menu_ready, 10000ms)) return {};
    times.to_menu = Millis(Clock::now() - key_at).count();
    s.wait_quiet(300ms);
    return times;
}

double median(std::vector<RunTimes>& runs, double (*figure)(const RunTimes&)) {
    std::vector<double> values;
    for (const RunTimes& run : runs) values.push_back(figure(run));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* what, double ms, const char* goal, double goal_ms) {
    char figure[96];
    std::snprintf(figure, sizeof figure, "%s: %.0f ms", what, ms);
    bool met = goal_ms <= 0 || ms <= goal_ms;  // 0: a figure to show, no goal
    std::printf("  %-66s goal: %-28s %s\n", figure, goal, goal_ms <= 0 ? "-" : met ? "met" : "MISSED");
    all_goals_met = all_goals_met && met;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dos_run_bench LAUNCHER DOS_STAND_IN\n");
        return 2;
    }
    TempDir folder, home, wrapper_folder;
    write_standard_data_file(folder.path());
    write_file(folder.file("DEFAULT.CFG"), "mouse_sensitivity\t\t5\r\nsfx_volume\t\t8\r\nmusic_volume\t\t8\r\n");
    std::filesystem::copy_file(argv[2], folder.file("doom2.exe"));
    std::string starts_file = wrapper_folder.file("starts.txt");
    std::string wrapper = wrapper_folder.file("dosbox");
    write_file(wrapper, "#!/bin/sh\ndate +%s%N >> '" + starts_file + "'\nexec dosbox \"$@\"\n");
    chmod(wrapper.c_str(), 0755);

    e2e::Launch launch;
    launch.program = argv[1];
    launch.arguments = {"-skip"};
    launch.directory = folder.path();
    launch.replies = e2e::Replies::xterm();
    launch.environment = {{"SDL_VIDEODRIVER", "dummy"},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"HOME", home.path()},
                          {"BRK2LNCH_DOSBOX", wrapper}};
    std::printf("  (the DOS stand-in under DOSBox on SDL's dummy drivers; medians of %d Runs)\n", RUNS);
    e2e::PtyScreen s(launch);
    if (!s.wait_until(menu_ready, 10000ms) || !s.wait_quiet(300ms)) {
        std::printf("  measurement failed: no menu\n%s", s.describe().c_str());
        return 1;
    }
    std::vector<RunTimes> runs;
    for (int i = 0; i < RUNS; ++i) {
        std::optional<RunTimes> run = one_run(s, folder, starts_file);
        if (!run) {
            std::printf("  measurement failed in Run %d\n%s", i + 1, s.describe().c_str());
            return 1;
        }
        runs.push_back(*run);
    }
    report("R to the stand-in's start", median(runs, [](const RunTimes& r) { return r.run_to_start(); }),
           "banner and pause + 1 s", 2340 + 1000);
    report("  R to DOSBox's first start (banner, pause)", median(runs, [](const RunTimes& r) { return r.to_lookup; }),
           "none: the launcher's own 2340", 0);
    report("  looking up the player's DOSBox configuration", median(runs, [](const RunTimes& r) { return r.lookup; }),
           "under 100 ms", 100);
    report("  DOSBox's start to the stand-in's", median(runs, [](const RunTimes& r) { return r.dosbox_start; }),
           "under 1 s", 1000);
    report("stand-in's end to \"Press any key continue...\"",
           median(runs, [](const RunTimes& r) { return r.to_prompt; }), "under 500 ms", 500);
    report("key to the menu drawn again", median(runs, [](const RunTimes& r) { return r.to_menu; }),
           "none: its opening animation", 0);
    return all_goals_met ? 0 : 1;
}
