// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's clock on slow links: the terminal at the far end of a line
// that carries 100 kB/s and 960 B/s (9600 baud), the pseudo-terminal's own
// buffer the line's. Each figure is printed with its goal:
//   - the title fade (block symbols, 256 colours): from the first byte of
//     the picture to the final picture, with its prompt, complete on the
//     screen; at most the fade's time and 10 %, and the time one full frame
//     needs at that rate; at 960 B/s also with the bytes read 64 at a time;
//   - the quit question's curtain: from its first byte to the question
//     complete, against the same on an unthrottled link, within 10 %.
//
//     slow_link_bench LAUNCHER [DATA_FILE]
//
// Exit status 1 when a goal is missed or a measurement failed.
#include "data_file.h"
#include "e2e/pty_screen.h"
#include "support/fixtures.h"
#include "title/title_sequence.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int RATES[] = {100000, 960};
constexpr double TIME_GOAL = 0.10;
// The launcher asks for device attributes after each frame it sends.
constexpr const char* FRAME_END = "\x1b[c";
constexpr const char* PICTURE_START = "\x1b[2J";
const std::string PROMPT = "Press A Key...";
const std::string QUESTION = "Quit Brakmoor? [Y/N]";

bool all_goals_met = true;

void report(const std::string& figure, const std::string& goal, bool met) {
    std::printf("    %-62s goal: %-36s %s\n", figure.c_str(), goal.c_str(), met ? "met" : "MISSED");
    all_goals_met = all_goals_met && met;
}

void fail(const std::string& what, const e2e::PtyScreen& screen) {
    std::printf("    measurement failed: %s\n%s", what.c_str(), screen.describe().c_str());
    all_goals_met = false;
}

std::string format(const char* pattern, double value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

e2e::Launch launch_at(const std::string& launcher, const std::string& directory, int rate, int piece = 0) {
    e2e::Launch launch;
    launch.link_piece_bytes = piece;
    launch.program = launcher;
    launch.directory = directory;
    launch.replies = e2e::Replies::xterm();
    launch.environment = {{"COLORTERM", ""}};
    launch.link_bytes_per_second = rate;
    return launch;
}

// The biggest frame of the output from `from` on: frames end with the
// launcher's device attributes query.
size_t largest_frame(const std::string& output, size_t from) {
    size_t largest = 0;
    for (size_t end; (end = output.find(FRAME_END, from)) != std::string::npos; from = end + 3)
        largest = std::max(largest, end - from);
    return largest;
}

int frames_in(const std::string& output, size_t from) {
    int frames = 0;
    for (size_t at = from; (at = output.find(FRAME_END, at)) != std::string::npos; at += 3) ++frames;
    return frames;
}

void measure_fade(const std::string& launcher, const std::string& directory, int rate, int piece = 0) {
    e2e::PtyScreen screen(launch_at(launcher, directory, rate, piece));
    // The picture's first frame begins by clearing the terminal.
    if (!screen.wait_until([](const e2e::PtyScreen& s) { return s.output().find(PICTURE_START) != std::string::npos; },
                           30s))
        return fail("no picture", screen);
    Clock::time_point first = Clock::now();
    size_t first_byte = screen.output().find(PICTURE_START);
    // Complete: the prompt is there and nothing more comes.
    bool prompt = screen.wait_until([](const e2e::PtyScreen& s) { return s.find_text(PROMPT).has_value(); }, 120s);
    bool quiet = prompt && screen.wait_quiet(1500ms, 120s);
    if (!prompt || !quiet) return fail("the prompt did not appear and settle", screen);
    double wall = ms_between(first, screen.last_output_time());
    size_t frame = largest_frame(screen.output(), first_byte);
    double frame_ms = frame * 1000.0 / rate;
    double allowed = static_cast<double>(FADE_MS) * (1 + TIME_GOAL) + frame_ms;
    std::string reads = piece > 0 ? " in " + std::to_string(piece) + "-byte reads" : "";
    report(format("fade to the final picture: %.0f ms", wall) + reads + " (" +
               std::to_string(frames_in(screen.output(), first_byte)) + " frames sent)",
           format("at most %.0f ms", allowed) + format(" (%.0f + one frame)", FADE_MS * (1 + TIME_GOAL)),
           wall <= allowed);
    std::printf("    (one full frame: %zu bytes, %.0f ms at this rate)\n", frame, frame_ms);
}

// Milliseconds from the curtain's first byte to the question complete, or -1.
double curtain_ms(const std::string& launcher, const std::string& directory, int rate) {
    e2e::Launch launch = launch_at(launcher, directory, rate);
    launch.arguments = {"-skip"};
    e2e::PtyScreen screen(launch);
    auto menu = [](const e2e::PtyScreen& s) {
        return s.has_text(45, 13, "∞") && s.row_text(17).find("Warp") != std::string::npos;
    };
    if (!screen.wait_until(menu, 60s) || !screen.wait_quiet(1000ms, 60s)) {
        fail("the menu did not settle", screen);
        return -1;
    }
    size_t before = screen.output().size();
    screen.send(e2e::keys::escape);
    if (!screen.wait_until([&](const e2e::PtyScreen& s) { return s.output().size() > before; }, 10s)) {
        fail("no curtain", screen);
        return -1;
    }
    Clock::time_point first = Clock::now();
    if (!screen.wait_for_text(30, 13, QUESTION, 60s)) {
        fail("no question", screen);
        return -1;
    }
    return ms_between(first, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: slow_link_bench LAUNCHER [DATA_FILE]\n");
        return 2;
    }
    TempDir dir;
    bench::lay_out_data_file(dir, argc > 2 ? argv[2] : nullptr);
    std::printf("  (pseudo-terminal 80x25, TERM=xterm-256color, terminal answers device attributes)\n");
    double reference = curtain_ms(argv[1], dir.path(), 0);
    for (int rate : RATES) {
        std::printf("  link of %d bytes a second\n", rate);
        measure_fade(argv[1], dir.path(), rate);
        // A line that hands over its bytes 64 at a time (67 ms apart at
        // 960 B/s): the probe's answer comes after its window.
        if (rate < 10000) measure_fade(argv[1], dir.path(), rate, 64);
        double curtain = curtain_ms(argv[1], dir.path(), rate);
        if (curtain < 0 || reference < 0) continue;
        double off = (curtain - reference) / reference;
        report(format("quit question's curtain: %.0f ms", curtain) + format(" against %.0f unthrottled", reference) +
                   format(" (%+.1f%%)", off * 100),
               "within 10 %", std::abs(off) <= TIME_GOAL);
    }
    return all_goals_met ? 0 : 1;
}
