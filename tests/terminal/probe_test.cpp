// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up queries and what their answers make of the capabilities.
#include "hosts/terminal/probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using terminal::Capabilities;
using terminal::ColourMode;
using terminal::InputEvent;
using terminal::Probe;

// Exercises Probe without a terminal: one test compares the bytes it would send for given
// capabilities, and the others hand it ready-made answer events and look at what it concludes. In
// those tests sent() starts the clock, take() receives each event with its arrival time, and
// complete() writes the findings into a Capabilities, while mouse_answer() is read from the probe
// itself. The helper below builds such events; fields it has no parameter for, such as name, text
// or column, are set by the caller afterwards.
InputEvent answer(InputEvent::Kind kind, std::vector<int> values = {}, bool ok = false) {
    InputEvent event;
    event.kind = kind;
    event.values = std::move(values);
    event.ok = ok;
    return event;
}

// The mouse query first and the device attributes last; behind a
// multiplexer no APC string goes, and a 24-bit pen is asked about only
// where it is not known and asking is safe.
TEST(Probe, QueriesFollowWhatIsKnown) {
    const std::string mouse = "\x1b[?1000$p";
    const std::string graphics = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
    const std::string pen = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1bP+q636f6c6f7273;524742\x1b\\";
    const std::string end = "\x1b[?u\x1b[c";
    // The é is written from the first column so that the reported cursor column depends only on
    // how many cells it took. The carriage return and erase afterwards wipe it off the line again.
    const std::string utf8 = "\r\xc3\xa9\x1b[6n\r\x1b[K";
    struct Case {
        const char* terminal;
        bool multiplexer, linux_console;
        ColourMode colours;
        std::string expected;
        bool utf8_locale = true;
    };
    // The multiplexer row differs from the plain one only in its flag, so that flag alone drops
    // both the graphics and the pen query. Without a UTF-8 locale the cursor query goes, and the
    // mouse query comes first.
    const Case cases[] = {
        {"plain", false, false, ColourMode::Palette256, utf8 + mouse + graphics + pen + end},
        {"multiplexer", true, false, ColourMode::Palette256, utf8 + mouse + end},
        {"linux console", false, true, ColourMode::Ansi16, utf8 + mouse + graphics + end},
        {"true colour said", false, false, ColourMode::TrueColour, utf8 + mouse + graphics + end},
        {"no UTF-8 locale", false, false, ColourMode::TrueColour, mouse + graphics + end, false},
    };
    for (const Case& c : cases) {
        Capabilities caps;
        caps.multiplexer = c.multiplexer;
        caps.linux_console = c.linux_console;
        caps.colours = c.colours;
        caps.utf8 = c.utf8_locale;
        EXPECT_EQ(Probe().queries(caps), c.expected) << c.terminal;
    }
}

TEST(Probe, AnswersInTheWindowCompleteTheCapabilities) {
    Probe probe;
    probe.sent(100);
    probe.take(answer(InputEvent::Kind::ModeReport, {1000, 2}), 110);
    probe.take(answer(InputEvent::Kind::KittyGraphicsAnswer, {}, true), 112);
    probe.take(answer(InputEvent::Kind::SgrStatus, {}, true), 114);
    probe.take(answer(InputEvent::Kind::KittyKeyboardFlags, {0}), 116);
    // Four answers are in, but only the device attributes, which are asked for last, end the wait.
    EXPECT_FALSE(probe.answered());
    probe.take(answer(InputEvent::Kind::DeviceAttributes, {62, 4, 22}), 130);
    EXPECT_TRUE(probe.answered());
    // The failed graphics answer that follows comes after the stop, so kitty_images must still be
    // true below.
    probe.stop();
    probe.take(answer(InputEvent::Kind::KittyGraphicsAnswer, {}, false), 140);  // not the probe's

    Capabilities caps;
    caps.colours = ColourMode::Palette256;
    probe.complete(caps);
    // Sixel comes from the 4 among the device attributes. The keyboard counts as supported
    // although its reported flags are 0, because the answer itself is the proof.
    EXPECT_TRUE(caps.sixel);
    EXPECT_TRUE(caps.kitty_images);
    EXPECT_TRUE(caps.kitty_keyboard);
    EXPECT_EQ(caps.colours, ColourMode::TrueColour);
    // 130 - 100: the time runs to the device attributes, not to the event at 140.
    EXPECT_EQ(probe.round_trip_ms(), 30u);
    EXPECT_EQ(probe.mouse_answer(), true);
}

// What the terminal says of its colours raises terminfo's word, never lowers it.
TEST(Probe, TheTerminalsOwnWordOnColoursCounts) {
    struct Case {
        const char* name;
        const char* text;
        bool known;
        ColourMode from, expected;
    };
    // For "colors" the text is a count, so 256 gives the palette and 8 leaves a palette terminal
    // as it was. For "RGB" being known is enough, whatever the text: 8 still means true colour.
    const Case cases[] = {
        {"colors", "256", true, ColourMode::Ansi16, ColourMode::Palette256},
        {"colors", "16777216", true, ColourMode::Ansi16, ColourMode::TrueColour},
        {"RGB", "8", true, ColourMode::Palette256, ColourMode::TrueColour},
        {"colors", "8", true, ColourMode::Palette256, ColourMode::Palette256},
        {"RGB", "", false, ColourMode::Ansi16, ColourMode::Ansi16},
    };
    for (const Case& c : cases) {
        Probe probe;
        probe.sent(0);
        // Whether the terminal knew the name travels in the event's ok flag.
        InputEvent value = answer(InputEvent::Kind::TermcapValue, {}, c.known);
        value.name = c.name;
        value.text = c.text;
        probe.take(value, 1);
        probe.take(answer(InputEvent::Kind::DeviceAttributes, {62}), 2);
        Capabilities caps;
        caps.colours = c.from;
        probe.complete(caps);
        EXPECT_EQ(caps.colours, c.expected) << c.name << "=" << c.text;
    }
}

// Where the cursor went after one é: a terminal without UTF-8 shows two
// cells; one that said nothing keeps the locale's word.
TEST(Probe, TheCursorAfterOneCharacterTellsWhetherUtf8IsShown) {
    // From column 1, one cell leads to column 2 and two cells to column 3. Only column 3 denies
    // UTF-8; a cursor that reports column 1 does not.
    const struct {
        std::optional<int> column;
        bool utf8;
    } cases[] = {{2, true}, {3, false}, {std::nullopt, true}, {1, true}};
    for (const auto& c : cases) {
        Probe probe;
        probe.sent(0);
        if (c.column) {
            InputEvent report = answer(InputEvent::Kind::CursorReport);
            report.column = *c.column;
            report.row = 7;
            probe.take(report, 2);
        }
        probe.take(answer(InputEvent::Kind::DeviceAttributes, {62}), 3);
        Capabilities caps;
        probe.complete(caps);
        EXPECT_EQ(caps.utf8, c.utf8) << c.column.value_or(0);
    }
}

// A terminal that answers only the device attributes adds nothing, and
// takes nothing away; its mouse answer says whether reporting can be set.
TEST(Probe, SilenceAddsNothingAndTheMouseAnswerIsRead) {
    Probe probe;
    probe.sent(0);
    probe.take(answer(InputEvent::Kind::SgrStatus, {}, false), 5);
    // No 4 in this list, so sixel stays off.
    probe.take(answer(InputEvent::Kind::DeviceAttributes, {1, 2}), 10);
    Capabilities caps;
    caps.colours = ColourMode::Palette256;
    probe.complete(caps);
    EXPECT_FALSE(caps.sixel || caps.kitty_images || caps.kitty_keyboard);
    EXPECT_EQ(caps.colours, ColourMode::Palette256);
    EXPECT_EQ(probe.mouse_answer(), std::nullopt);

    // Second numbers are mode states: 0 (not recognised) and 4 (permanently reset) mean reporting
    // cannot be switched on, 1 and 3 mean it is on. A report about mode 1006 says nothing of mode
    // 1000, so the answer stays empty.
    const struct {
        int mode, state;
        std::optional<bool> expected;
    } reports[] = {{1000, 0, false}, {1000, 4, false}, {1000, 1, true}, {1000, 3, true}, {1006, 1, std::nullopt}};
    for (const auto& r : reports) {
        Probe mouse;
        mouse.sent(0);
        mouse.take(answer(InputEvent::Kind::ModeReport, {r.mode, r.state}), 1);
        EXPECT_EQ(mouse.mouse_answer(), r.expected) << r.mode << " " << r.state;
    }
}

}  // namespace
