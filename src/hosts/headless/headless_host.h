// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: input scripted at virtual times, a virtual clock, and
// screen dumps as text grids. Deterministic and fast: a pause of the program
// costs no real time.
#pragma once

#include "pc/host.h"
#include "pc/keyboard_table.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

// What a script can do at a moment of the virtual clock.
struct Event {
    enum class Kind { Press, Release, Mouse, Dump };
    Kind kind = Kind::Press;
    uint64_t at_ms = 0;
    // Delivered no earlier than the idle call after the one that delivered
    // the event before it: one pass of a polling loop lies between the two.
    bool after_a_pass = false;
    pc::PcKey key = pc::PcKey::None;
    pc::Modifiers modifiers;
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
    std::string name;
};

// Events are given in the order of their moments.
class Script {
public:
    Script& press(uint64_t at_ms, pc::PcKey key, pc::Modifiers modifiers = {});
    Script& release(uint64_t at_ms, pc::PcKey key);
    // A press that exactly one pass sees, then its release.
    Script& tap(uint64_t at_ms, pc::PcKey key, pc::Modifiers modifiers = {});
    // Taps for each character, one after another.
    Script& type(uint64_t at_ms, std::string_view text);
    // The pointer to a text cell (from 1) with these buttons held.
    Script& mouse(uint64_t at_ms, int column, int row, uint16_t buttons = 0);
    // A left click on a cell: press there, release at the next pass.
    Script& click(uint64_t at_ms, int column, int row);
    // Record the screen under this name.
    Script& dump(uint64_t at_ms, std::string name);

    // An event as it is: for a script read back from a file.
    Script& add(Event event);

    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
};

// Display memory and what a player would see of the machine, as text.
struct ScreenDump {
    std::string characters;  // 25 lines of 80 glyphs in UTF-8
    std::string foreground;  // 25 lines of 80 hex digits
    std::string background;  // 25 lines of 80 hex digits
    int cursor_column = 1, cursor_row = 1;
    int cursor_shape = 0;
    bool pointer_visible = false;
    uint64_t at_ms = 0;

    std::string row(int r) const;  // the glyphs of row r (from 1)
    // The grids side by side, one line per row: glyphs | foreground | background.
    std::string side_by_side() const;
};

ScreenDump take_dump(uint64_t at_ms);

struct ProgramStart {
    std::string path;
    std::vector<std::string> arguments;
    uint64_t at_ms = 0;
};

struct Options {
    bool mouse_installed = true;
    bool stdout_is_screen = true;
    // Virtual time past the last scripted event after which the host stops
    // the run (the program is still waiting for input that never comes).
    uint64_t grace_ms = 60000;
};

// Exit code of a run that the host stopped because its script was spent.
constexpr int EXIT_SCRIPT_SPENT = 97;

class HeadlessHost : public pc::Host {
public:
    explicit HeadlessHost(Script script, Options options = {});

    void idle(uint64_t wake_at_ms, bool end_of_pass) override;
    uint64_t now_ms() override { return now_; }
    bool stdout_is_screen() override { return options_.stdout_is_screen; }
    void before_program(const std::string& path, const std::vector<std::string>& arguments) override;

    // Called when the script is spent and grace_ms have passed, just before
    // the host ends the process with EXIT_SCRIPT_SPENT.
    void (*on_script_spent)() = nullptr;

    std::map<std::string, ScreenDump> dumps;
    std::vector<ProgramStart> program_starts;
    uint64_t idle_calls = 0;

private:
    void deliver(const Event& event);
    bool due(const Event& event) const;

    std::vector<Event> events_;
    size_t next_ = 0;
    uint64_t now_ = 0;
    uint64_t last_delivery_call_ = 0;  // idle call that delivered the last event
    Options options_;
};

}  // namespace headless
