// SPDX-License-Identifier: GPL-2.0-or-later
// The title picture sequence on the headless host: what the frame buffer and
// the colour table hold at every pause, when the fade ends, and which keys
// it takes.
#include "title/title_sequence.h"
#include "console/console.h"
#include "core/launcher.h"
#include "data/launcher_data.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/fixtures.h"
#include "support/launcher_run.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <cstring>
#include <vector>

namespace {

using DacLevels = std::array<std::array<uint8_t, 3>, 256>;

// What the display held at one pause of the program.
struct Pause {
    uint64_t at_ms;
    DacLevels dac;
    uint8_t video_mode;
};

// The headless host, noting the display at every pause.
class RecordingHost : public headless::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    void idle(uint64_t wake_at_ms, bool end_of_pass) override {
        const pc::Display& d = pc::display();
        Pause pause{now_ms(), {}, d.video_mode};
        std::memcpy(pause.dac.data(), d.dac, sizeof d.dac);
        pauses.push_back(pause);
        if (first_frame.empty() && d.video_mode == pc::VIDEO_MODE_GRAPHICS)
            first_frame.assign(d.frame, d.frame + sizeof d.frame);
        if (prompt_at_ms == 0 && d.text[23][11].character == 'P') {
            prompt_at_ms = now_ms();
            prompt_frame.assign(d.frame, d.frame + sizeof d.frame);
            prompt_row.assign(&d.text[23][0], &d.text[23][40]);
        }
        HeadlessHost::idle(wake_at_ms, end_of_pass);
    }
    std::vector<Pause> pauses;
    std::vector<uint8_t> first_frame, prompt_frame;
    std::vector<pc::Cell> prompt_row;
    uint64_t prompt_at_ms = 0;
};

// Every component value once, 0 to 3 and 252 to 255 among them.
int16_t target_component(int entry, int component) { return static_cast<int16_t>((entry + component * 85) % 256); }

// Never 0, so that a pixel the picture covers differs from one it does not.
uint8_t picture_byte(int row, int column) { return static_cast<uint8_t>((row * 7 + column * 3) % 255 + 1); }

class TitleSequence : public ::testing::Test {
protected:
    void run(const headless::Script& script) {
        host = std::make_unique<RecordingHost>(script);
        pc::install_host(host.get());
        pc::keyboard_buffer_clear();
        pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, pc::bios_keyboard_handler);
        for (int e = 0; e < 256; ++e)
            for (int c = 0; c < 3; ++c) {
                title_palette[e][c] = target_component(e, c);
                pc::display().dac[e][c] = 0x2A;  // whatever the colour table held before
            }
        title_picture = new uint8_t[TITLE_PIXELS];
        for (int i = 0; i < TITLE_HEIGHT; ++i)
            for (int j = 0; j < TITLE_WIDTH; ++j) title_picture[i * TITLE_WIDTH + j] = picture_byte(i, j);
        show_title_picture();
        returned_at_ms = host->now_ms();
    }
    void TearDown() override {
        while (key_waiting()) read_key();
        delete[] title_picture;
        title_picture = nullptr;
    }
    // The colour tables of the fade's pauses, each change once.
    std::vector<Pause> distinct_fade_states() const {
        std::vector<Pause> states;
        for (const Pause& p : host->pauses)
            if (p.video_mode == pc::VIDEO_MODE_GRAPHICS && (states.empty() || states.back().dac != p.dac))
                states.push_back(p);
        return states;
    }
    std::unique_ptr<RecordingHost> host;
    uint64_t returned_at_ms = 0;
};

constexpr uint64_t KEY_AFTER_FADE_MS = 5000;

TEST_F(TitleSequence, PictureLiesAtTheTopCentreOnAnUntouchedFrame) {
    run(headless::Script().tap(KEY_AFTER_FADE_MS, pc::PcKey::Space));
    ASSERT_EQ(host->first_frame.size(), 64000u);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool inside = x >= 40 && x <= 279 && y <= 69;
            uint8_t expected = inside ? picture_byte(y, x - 40) : 0;
            if (host->first_frame[y * 320 + x] != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TitleSequence, EachStepRaisesEveryComponentOneLevelTowardsItsTarget) {
    run(headless::Script().tap(KEY_AFTER_FADE_MS, pc::PcKey::Space));
    std::vector<Pause> states = distinct_fade_states();
    // Components of 252 to 255 climb all 63 levels; then nothing changes.
    ASSERT_EQ(states.size(), 63u);
    for (int step = 1; step <= 63; ++step) {
        const Pause& state = states[step - 1];
        // Step s is written when the pause of step s - 1 ends.
        EXPECT_EQ(state.at_ms, FADE_MS * (step - 1) / FADE_STEPS) << "step " << step;
        for (int e = 0; e < 256; ++e)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(state.dac[e][c], std::min(step, target_component(e, c) / 4))
                    << "step " << step << ", entry " << e << ", component " << c;
    }
    const DacLevels& last = states.back().dac;
    for (int e = 0; e < 256; ++e)
        for (int c = 0; c < 3; ++c) {
            int16_t target = target_component(e, c);
            if (target <= 3) {
                EXPECT_EQ(last[e][c], 0) << "entry " << e;
            }
            if (target >= 252) {
                EXPECT_EQ(last[e][c], 63) << "entry " << e;
            }
        }
}

TEST_F(TitleSequence, FadeLastsItsFixedTimeThenThePromptWaitsForAKey) {
    run(headless::Script().tap(KEY_AFTER_FADE_MS, pc::PcKey::Space));
    EXPECT_EQ(host->prompt_at_ms, FADE_MS);
    std::string prompt;
    for (int c = 11; c < 25; ++c) prompt += static_cast<char>(host->prompt_row[c].character);
    EXPECT_EQ(prompt, "Press A Key...");
    EXPECT_EQ(returned_at_ms, KEY_AFTER_FADE_MS);
    // Back in text mode on a cleared screen, the picture released.
    EXPECT_EQ(pc::display().video_mode, pc::VIDEO_MODE_TEXT);
    EXPECT_EQ(pc::display().text[23][11].character, ' ');
    EXPECT_EQ(title_picture, nullptr);
}

TEST_F(TitleSequence, PromptIsDrawnIntoItsCellOfTheGraphicsScreen) {
    run(headless::Script().tap(KEY_AFTER_FADE_MS, pc::PcKey::Space));
    ASSERT_EQ(host->prompt_frame.size(), 64000u);
    // 'P' covers pixels 88 to 95 of rows 184 to 191; the IBM 8 by 8 glyph.
    const uint8_t P[8] = {0xFC, 0x66, 0x66, 0x7C, 0x60, 0x60, 0xF0, 0x00};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(host->prompt_frame[(184 + y) * 320 + 88 + x], (P[y] & (0x80 >> x)) ? 15 : 0)
                << "pixel (" << 88 + x << ", " << 184 + y << ")";
}

// Keys typed during the fade wait in the buffer; the fade takes its time
// all the same, then takes the first key and one more code.
struct TypeAheadCase {
    const char* name;
    std::vector<pc::PcKey> keys;
    std::vector<int16_t> left_for_the_menu;
    friend void PrintTo(const TypeAheadCase& c, std::ostream* out) { *out << c.name; }
};

class TypeAhead : public TitleSequence, public ::testing::WithParamInterface<TypeAheadCase> {};

TEST_P(TypeAhead, FirstKeyEndsTheWaitOneMoreCodeIsDiscarded) {
    headless::Script script;
    uint64_t at = 100;
    for (pc::PcKey key : GetParam().keys) script.tap(at += 200, key);
    run(script);
    // With keys waiting the prompt is written but never waited on.
    EXPECT_EQ(returned_at_ms, FADE_MS);
    std::vector<int16_t> left;
    while (key_waiting()) left.push_back(read_key());
    EXPECT_EQ(left, GetParam().left_for_the_menu);
}

using pc::PcKey;
INSTANTIATE_TEST_SUITE_P(Keys, TypeAhead,
                         ::testing::Values(TypeAheadCase{"one", {PcKey::A}, {}},
                                           TypeAheadCase{"two", {PcKey::A, PcKey::B}, {}},
                                           TypeAheadCase{"three", {PcKey::A, PcKey::B, PcKey::C}, {'c'}},
                                           // An arrow is two codes, 0 then its scan code: taken whole.
                                           TypeAheadCase{"arrow_first", {PcKey::Down, PcKey::X}, {'x'}},
                                           // Only its first code is the further key; the scan code stays.
                                           TypeAheadCase{"arrow_second", {PcKey::A, PcKey::Down}, {0x50}}),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32  // the probe below forks; Windows has no fork
// What the display and the picture were at the launcher's first pause,
// from a whole run in a child process.
struct FirstPause {
    int video_mode = -1;
    int picture_allocated = -1;
    int mode_sets = -1;
};

FirstPause first_pause_of_launcher(const std::vector<std::string>& arguments) {
    TempDir dir;
    write_standard_data_file(dir.path());
    int channel[2];
    if (pipe(channel) != 0) return {};
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        struct ProbeHost : headless::HeadlessHost {
            using HeadlessHost::HeadlessHost;
            int fd = -1, mode_sets = 0;
            void video_mode_changed() override { ++mode_sets; }
            void idle(uint64_t, bool) override {
                FirstPause seen{pc::display().video_mode, title_picture != nullptr, mode_sets};
                (void)!write(fd, &seen, sizeof seen);
                _exit(0);
            }
        };
        static ProbeHost host{headless::Script()};
        host.fd = channel[1];
        pc::install_host(&host);
        if (chdir(dir.path().c_str()) != 0) _exit(1);
        std::vector<std::string> words = {"BRK2LNCH.EXE"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        launcher_main(static_cast<int>(words.size()), argv.data());
        _exit(2);
    }
    close(channel[1]);
    FirstPause seen;
    if (read(channel[0], &seen, sizeof seen) != sizeof seen) seen = {};
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return seen;
}

TEST(TitleAtStartUp, SkipRunsNoneOfItAndKeepsThePicture) {
    FirstPause skipped = first_pause_of_launcher({"-SKIP"});
    EXPECT_EQ(skipped.video_mode, pc::VIDEO_MODE_TEXT);
    EXPECT_EQ(skipped.mode_sets, 0);
    EXPECT_EQ(skipped.picture_allocated, 1);

    FirstPause shown = first_pause_of_launcher({});
    EXPECT_EQ(shown.video_mode, pc::VIDEO_MODE_GRAPHICS);
    EXPECT_EQ(shown.mode_sets, 1);
}

#endif

TEST(TitleAtStartUp, WholeLauncherShowsThePromptThenGoesOnInTextMode) {
    TempDir dir;
    write_standard_data_file(dir.path());
    headless::Script script;
    script.dump(FADE_MS + 100, "prompt").tap(FADE_MS + 500, pc::PcKey::Enter).dump(FADE_MS + 600, "after");
    LauncherRun run = run_launcher({}, script, dir.path());
    ASSERT_TRUE(run.dumps.count("prompt"));
    EXPECT_EQ(run.dumps["prompt"].row(24).substr(11, 14), "Press A Key...");
    ASSERT_TRUE(run.dumps.count("after"));
    EXPECT_EQ(run.dumps["after"].row(24).find("Press A Key"), std::string::npos);
}

}  // namespace
