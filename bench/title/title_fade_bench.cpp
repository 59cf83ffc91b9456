// The title fade's figures, measured on the shipped launcher through a
// pseudo-terminal (an xterm-like terminal with 256 colours, 80 by 25), each
// printed with its goal:
//   - the fade's wall time, from the first frame of the picture to the
//     prompt, against FADE_MS;
//   - the launcher's CPU time over that span, as a share of one core.
//
//     title_fade_bench LAUNCHER [DATA_FILE]
//
// Without a data file the test fixture's is used. Exit status 1 when a goal
// is missed or a measurement failed.
#include "data/title_picture.h"
#include "e2e/pty_screen.h"
#include "support/fixtures.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
constexpr double CPU_GOAL = 0.10;   // under 10% of one core

// CPU time the process has used, in nanoseconds.
long long cpu_time_ns(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long running_ns = -1;
    if (schedstat >> running_ns) return running_ns;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;
    long long user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * (1000000000LL / sysconf(_SC_CLK_TCK));
}

// The text screen sends the 16 VGA colours only, as indexes 0 to 15; the
// picture comes in the 256-colour range above them.
bool picture_shown(const e2e::PtyScreen& s) {
    for (int row = 1; row <= 10; ++row)
        for (int column = 1; column <= s.columns(); ++column)
            if (s.cell(column, row).background.index >= 16 || s.cell(column, row).foreground.index >= 16) return true;
    return false;
}

struct Fade {
    bool measured = false;
    double wall_ms = 0;
    double cpu_share = 0;
    std::string screen;
};

Fade measure_fade(const std::string& launcher, const std::string& directory) {
    e2e::Launch launch;
    launch.program = launcher;
    launch.directory = directory;
    launch.replies = e2e::Replies::xterm();
    launch.environment = {{"COLORTERM", ""}};
    e2e::PtyScreen screen(launch);
    Fade fade;
    Clock::time_point give_up = Clock::now() + 10s;
    Clock::time_point first_frame{};
    long long first_cpu = 0;
    while (Clock::now() < give_up && !picture_shown(screen)) screen.pump(1ms);
    first_frame = Clock::now();
    first_cpu = cpu_time_ns(screen.pid());
    while (Clock::now() < give_up && !screen.find_text("Press A Key...")) screen.pump(1ms);
    Clock::time_point prompt = Clock::now();
    long long prompt_cpu = cpu_time_ns(screen.pid());
    fade.screen = screen.describe();
    if (Clock::now() >= give_up || first_cpu < 0 || prompt_cpu < 0) return fade;
    fade.measured = true;
    fade.wall_ms = std::chrono::duration<double, std::milli>(prompt - first_frame).count();
    fade.cpu_share = (prompt_cpu - first_cpu) / 1e6 / fade.wall_ms;
    screen.send("x");
    return fade;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: title_fade_bench LAUNCHER [DATA_FILE]\n");
        return 2;
    }
    TempDir dir;
    if (argc > 2 && std::filesystem::exists(argv[2]))
        std::filesystem::copy_file(argv[2], dir.file("brk2lnch.dat"));
    else
        write_standard_data_file(dir.path());
    std::vector<double> walls, shares;
    for (int run = 0; run < RUNS; ++run) {
        Fade fade = measure_fade(argv[1], dir.path());
        if (!fade.measured) {
            std::printf("  measurement failed: no picture or no prompt within 10 s\n%s", fade.screen.c_str());
            return 1;
        }
        walls.push_back(fade.wall_ms);
        shares.push_back(fade.cpu_share);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(shares.begin(), shares.end());
    double wall = walls[RUNS / 2], share = shares[RUNS / 2];
    double off = (wall - static_cast<double>(FADE_MS)) / static_cast<double>(FADE_MS);
    bool wall_met = std::abs(off) <= WALL_GOAL, cpu_met = share < CPU_GOAL;
    char line[160];
    std::snprintf(line, sizeof line, "fade wall time %.0f ms against %llu ms (%+.1f%%), median of %d", wall,
                  static_cast<unsigned long long>(FADE_MS), off * 100, RUNS);
    std::printf("  %-58s goal: %-28s %s\n", line, "within 5%", wall_met ? "met" : "MISSED");
    std::snprintf(line, sizeof line, "CPU during the fade %.1f%% of one core, median of %d", share * 100, RUNS);
    std::printf("  %-58s goal: %-28s %s\n", line, "under 10% of one core", cpu_met ? "met" : "MISSED");
    return wall_met && cpu_met ? 0 : 1;
}
