// SPDX-License-Identifier: GPL-2.0-or-later
// What the menu tests share: level names of different lengths, golden
// screens, whole-program runs with "-skip", and an in-process fixture that
// puts one handler on a headless host.
#pragma once

#include "hosts/headless/headless_host.h"
#include "support/launcher_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The fixture's names of levels 1 to 31; neighbours differ in length.
extern const char* const FIXTURE_NAMES[31];

// Runs the launcher with "-skip" in a fresh folder holding a data file with
// the fixture's names and, with `with_game`, a doom2.exe that ends at once
// and a DEFAULT.CFG for it. Dump names must not hold blanks.
LauncherRun run_menu(const headless::Script& script, bool with_game = false);

// The golden screen `name` (golden/<name>.txt), as ScreenDump::side_by_side
// gives it. On a mismatch the actual screen is left as <name>.actual.txt in
// the working directory.
void expect_golden(const headless::ScreenDump& dump, const std::string& name);

// Glyphs (UTF-8) of columns first to last of a row of a dump, and the colours
// of one cell as "fg/bg" hex digits.
std::string glyphs(const headless::ScreenDump& dump, int row, int first, int last);
std::string colours(const headless::ScreenDump& dump, int column, int row);

// The launcher's state reset, the fixture's names loaded, a headless host
// with the script installed and the screen cleared in light grey on black.
class MenuTest : public ::testing::Test {
protected:
    void start(headless::Script script = {});
    void TearDown() override;
    // The finished menu as a redraw pass leaves it before the status line.
    void draw_menu();
    // Left button down on a cell now; the script should release it.
    void press_left(int column, int row, uint16_t buttons = 1);
    headless::ScreenDump screen() const;
    uint64_t now() const;

    std::unique_ptr<headless::HeadlessHost> host_;
};
