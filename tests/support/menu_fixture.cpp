// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/menu_fixture.h"

#include "console/console.h"
#include "menu/menu.h"
#include "pc/pc.h"
#include "state/state.h"
#include "support/fixtures.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Prepares the launcher for the menu tests in two ways and checks the screens that result.
// run_menu writes a game folder and runs the whole program in a child process, while
// MenuTest::start sets up a headless host and the launcher's globals in the test process itself.
// Those globals outlive a test, so TearDown puts them back. Both ways take their level names from
// FIXTURE_NAMES, and expect_golden, glyphs and colours work on a screen dump from either.
const char* const FIXTURE_NAMES[31] = {
    "Gatehouse",
    "The Sunken Cloister",
    "Ash",
    "Mill of Broken Teeth",
    "Lantern Row",
    "Under the Reservoir",
    "Kiln",
    "The Long Causeway to Nowhere",
    "Orchard",
    "Chapel of Grey Salt",
    "Vaults",
    "Tannery at Dusk",
    "Bell",
    "Flooded Switchyard",
    "Crow Market",
    "The Ossuary Stairs",
    "Lime Pits",
    "Weir",
    "Counting House of Saint Oda",
    "Rookery",
    "The Drowned Gallery",
    "Moat",
    "Furnace Seven",
    "Hollow Aqueduct",
    "Spire",
    "Cistern of Echoes",
    "Pale Road",
    "Hanging Orchard",
    "Keep",
    "Brakmoor Heart",
    "Never Shown",
};

LauncherRun run_menu(const headless::Script& script, bool with_game) {
    TempDir dir;
    DataFileParts parts;
    for (const char* name : FIXTURE_NAMES) parts.name_lines += std::string(name) + "\r\n";
    write_file(dir.file("brk2lnch.dat"), build_data_file(parts));
    if (with_game) {
#ifdef _WIN32
        // Windows cannot start a shell script as an .exe, so a real program is copied in.
        std::filesystem::copy_file(STAND_IN_GAME_EXE, dir.file("doom2.exe"));
#else
        write_file(dir.file("doom2.exe"), "#!/bin/sh\nexit 0\n");
#endif
        std::string config;
        for (int line = 1; line <= 20; ++line) config += "key" + std::to_string(line) + "\t\t0\r\n";
        write_file(dir.file("DEFAULT.CFG"), config);
        // With add, the file keeps its read and write permissions; the default would replace them
        // all with this one.
        std::filesystem::permissions(dir.file("doom2.exe"), std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    }
    return run_launcher({"-skip"}, script, dir.path());
}

// A golden file that cannot be opened counts as empty text, so the check fails, lists every row
// and still leaves the actual screen to look at.
void expect_golden(const headless::ScreenDump& dump, const std::string& name) {
    std::ifstream in(std::string(MENU_GOLDEN_DIR) + "/" + name + ".txt", std::ios::binary);
    std::stringstream expected_text;
    expected_text << in.rdbuf();
    std::string actual = dump.side_by_side();
    if (actual == expected_text.str()) return;
    std::ofstream(name + ".actual.txt", std::ios::binary) << actual;
    // Only the rows that differ, so that a failure reads like a diff.
    std::istringstream expected_lines(expected_text.str()), actual_lines(actual);
    std::string report, e, a;
    // The commas make both reads happen on each turn, and the loop goes on while either text has
    // rows left, so extra rows on one side are reported too.
    while (std::getline(expected_lines, e), std::getline(actual_lines, a), expected_lines || actual_lines) {
        if (e != a) report += "- " + e + "\n+ " + a + "\n";
        // A getline on a stream already at its end leaves its string alone, so an old row could be
        // compared again.
        e.clear();
        a.clear();
    }
    ADD_FAILURE() << "golden screen " << name << " differs (rows: text|foreground|background):\n" << report;
}

namespace {

// Splits a line of UTF-8 into one string per glyph.
std::vector<std::string> split_glyphs(const std::string& line) {
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size();) {
        size_t length = 1;
        // Where char is signed, bytes from 0x80 up would be negative and fail each comparison
        // below.
        unsigned char lead = static_cast<unsigned char>(line[i]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // The lead byte alone gives the length: 0xE2, which begins the box-drawing characters,
        // takes three bytes.
        out.push_back(line.substr(i, length));
        i += length;
    }
    return out;
}

// Rows count from 1: for row 3 it reads three lines and keeps the last.
std::string grid_line(const std::string& grid, int row) {
    std::istringstream in(grid);
    std::string line;
    for (int r = 1; r <= row; ++r) std::getline(in, line);
    return line;
}

}  // namespace

// Columns count from 1 and are glyphs, not bytes. One past the end of the row makes at() throw
// instead of returning a short string.
std::string glyphs(const headless::ScreenDump& dump, int row, int first, int last) {
    std::vector<std::string> cells = split_glyphs(dump.row(row));
    std::string out;
    for (int column = first; column <= last; ++column) out += cells.at(static_cast<size_t>(column - 1));
    return out;
}

// The colour grids hold one character per cell, so a column indexes the line directly, with no
// splitting into glyphs. Light grey on black gives 7/0.
std::string colours(const headless::ScreenDump& dump, int column, int row) {
    return std::string(1, grid_line(dump.foreground, row).at(static_cast<size_t>(column - 1))) + "/" +
           grid_line(dump.background, row).at(static_cast<size_t>(column - 1));
}

namespace {

// What every test starts from and leaves: no keys, the BIOS's keyboard
// vector, the settings as the program starts, no names.
void reset_launcher_state() {
    pc::keyboard_buffer_clear();
    pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, pc::bios_keyboard_handler);
    launch_settings = LaunchSettings{};
    key_actions = KeyActions{};
    quit_launcher = 0;
    key_hit = 0;
    last_scan_code = 0;
    std::memset(level_names, 0, sizeof level_names);
}

}  // namespace

void MenuTest::start(headless::Script script) {
    host_ = std::make_unique<headless::HeadlessHost>(std::move(script));
    // Only a bare pointer is handed over; host_ keeps ownership, so the host must stay there while
    // the test uses it.
    pc::install_host(host_.get());
    reset_launcher_state();
    pc::mouse_driver() = pc::MouseDriver{.installed = true, .hide_level = 0};
    // Not part of reset_launcher_state, since a test begins with 0 and TearDown leaves 1.
    redraw_menu = 0;
    // Slots have a fixed size and hold the name with its line end: slot 2 begins at 2 *
    // LEVEL_SLOT_SIZE with "Ash\r\n". snprintf cuts a longer name to fit and still ends it with a
    // zero. LEVEL_SLOTS must not exceed the 31 names.
    for (int slot = 0; slot < LEVEL_SLOTS; ++slot)
        std::snprintf(&level_names[slot * LEVEL_SLOT_SIZE], LEVEL_SLOT_SIZE, "%s\r\n", FIXTURE_NAMES[slot]);
    // The colours come first, because the cleared screen takes them.
    set_text_colour(7);
    set_text_background(0);
    clear_screen();
}

// Back to the state the program starts in: whole-program runs fork this
// process and must not inherit what a test left behind.
void MenuTest::TearDown() {
    while (key_waiting()) read_key();
    reset_launcher_state();
    pc::mouse_driver() = pc::MouseDriver{};
    redraw_menu = 1;
    set_text_colour(7);
    set_text_background(0);
    pc::Display& d = pc::display();
    for (auto& row : d.text)
        for (pc::Cell& cell : row) cell = pc::Cell{' ', pc::DEFAULT_ATTRIBUTE};
    d.cursor_column = d.cursor_row = 0;
    d.cursor_shape = pc::CURSOR_SHAPE_UNDERLINE;
}

void MenuTest::draw_menu() {
    draw_menu_screen();
    // The flag is up only for choose_neither and goes back to 0, as start set it, before the
    // test's own calls.
    redraw_menu = 1;
    choose_neither();
    redraw_menu = 0;
}

void MenuTest::press_left(int column, int row, uint16_t buttons) {
    // Cells count from 1 and the mouse in steps of 8 per cell: column 10, row 3 becomes 72, 16.
    pc::mouse_input(static_cast<int16_t>((column - 1) * 8), static_cast<int16_t>((row - 1) * 8), buttons);
}

headless::ScreenDump MenuTest::screen() const { return headless::take_dump(host_->now_ms()); }

uint64_t MenuTest::now() const { return host_->now_ms(); }
