// SPDX-License-Identifier: GPL-2.0-or-later
// The Run control and the game's start: the Run banner, the DEFAULT.CFG
// update, doom2.exe (or an installed engine in its place) with the add-on and
// the player's choices, and back to the menu after a key.
#include "launch/engines.h"
#include "launch/launch.h"

#include "console/console.h"
#include "console/mouse.h"
#include "exec/exec.h"
#include "menu/menu.h"
#include "pc/dos_files.h"
#include "pc/pc.h"
#include "state/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr const char* GAME_PROGRAM = "doom2.exe";

// The three cells of "Run" in the "[Run]" box; its brackets are not part of it.
bool run_clicked() { return cell_clicked(71, 24) || cell_clicked(72, 24) || cell_clicked(73, 24); }

void wait_for_any_key() {
    while (!key_waiting()) pc::idle();
    read_key();
}

// The line the player sees above "error running ...!".
std::string start_failure_line(const exec::ProgramStart& start, const DosboxChoice& dosbox) {
    const std::string dos_program = std::string(GAME_PROGRAM) + " is a DOS program";
    switch (start.failure) {
    case exec::StartFailure::dos_tail_too_long: return dos_program + ": its command line is over 126 characters";
    case exec::StartFailure::dos_command_line: return dos_program + ": DOS cannot take its command line";
    case exec::StartFailure::no_emulator: return dos_program + " for DOSBox: " + dosbox.missing;
    case exec::StartFailure::no_run_files:
        return dos_program + " for DOSBox: no place for its settings: " + start.detail;
    case exec::StartFailure::emulator_signalled:
        return dos_program + ": DOSBox ended by signal " + std::to_string(start.end_signal) + " (" +
               exec::end_signal_name(start.end_signal) + ")";
    case exec::StartFailure::none:
    case exec::StartFailure::not_startable: break;
    }
    return "";
}

// The line for an engine that did not start, as for doom2.exe.
std::string engine_failure_line(const exec::ProgramStart& start, const std::string& program) {
    switch (start.failure) {
    case exec::StartFailure::none: return "";
    case exec::StartFailure::not_startable: return program + " could not be started";
    case exec::StartFailure::emulator_signalled:
        return program + " ended by signal " + std::to_string(start.end_signal) + " (" +
               exec::end_signal_name(start.end_signal) + ")";
    case exec::StartFailure::dos_tail_too_long:
    case exec::StartFailure::dos_command_line:
    case exec::StartFailure::no_emulator:
    case exec::StartFailure::no_run_files: break;
    }
    return program + " is a DOS program, not an engine";
}

}  // namespace

// A cleared option stands as blanks, so that the line keeps its length.
std::string game_command_line() {
    char warp[24], skill[24], line[128];
    std::snprintf(warp, sizeof warp, " -warp %i", launch_settings.warp_level);
    std::snprintf(skill, sizeof skill, " -skill %i", launch_settings.skill);
    const char* fast = launch_settings.fast_monsters ? " -fast" : "      ";
    const char* respawn = launch_settings.respawn_monsters ? " -respawn" : "         ";
    const char* no_monsters = launch_settings.no_monsters ? " -nomonsters" : "            ";
    std::snprintf(line, sizeof line, " %s %s %s %s %s %s", "-file brakmoo2.wad", warp, skill, fast, respawn,
                  no_monsters);
    return line;
}

std::vector<std::string> game_arguments() {
    std::vector<std::string> arguments = {GAME_PROGRAM};
    std::istringstream words(game_command_line());
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

namespace {

// doom2.exe of the current folder; DOSBox carries it when it is a DOS program.
GameStart start_doom2(const std::vector<std::string>& arguments) {
    exec::ProgramRequest request{GAME_PROGRAM, arguments, {}};
    DosboxChoice dosbox;
    if (exec::is_dos_program(pc::dos_file_name(GAME_PROGRAM))) {
        dosbox = dosbox_for_doom();
        request.dos_emulator = dosbox.emulator;
    }
    exec::ProgramStart start = exec::run(request);
    return {start.started, start.started ? "" : start_failure_line(start, dosbox)};
}

// An installed engine in doom2.exe's place, with doom2.exe's words after its
// own; nothing is written for it before it is sure to have its game data.
GameStart start_engine(const std::string& named, const std::vector<std::string>& arguments) {
    EngineChoice choice = find_engine(named, engine_folders());
    if (!choice.missing.empty()) return {false, choice.missing};
    std::string iwad = find_iwad(iwad_folders());
    if (iwad.empty()) return {false, "no DOOM II game data: put doom2.wad in this folder, or install freedoom"};
    EngineConfigFiles files = engine_config_files(*choice.engine);
    if (!files.no_place.empty())
        return {false, std::string(choice.engine->name) + " has no place for its settings: " + files.no_place};
    if (std::string why = write_engine_config(*choice.engine, files); !why.empty()) return {false, why};
    std::vector<std::string> dos_words(arguments.begin() + 1, arguments.end());
    exec::ProgramStart start =
        exec::run({choice.program, engine_arguments(*choice.engine, iwad, files, dos_words), {}});
    return {start.started, start.started ? "" : engine_failure_line(start, choice.program)};
}

}  // namespace

// The folder's doom2.exe, unless an engine is named; an engine where there
// is none.
GameStart start_game_program(const std::vector<std::string>& arguments) {
    const char* variable = std::getenv("BRK2LNCH_ENGINE");
    std::string named = variable != nullptr ? variable : "";
    if (named.empty() && !pc::dos_file_matches(GAME_PROGRAM).empty()) return start_doom2(arguments);
    return start_engine(named, arguments);
}

void run_game() {
    // Where the cleared screen's writing stands: a host may move the cursor
    // around a start that then fails.
    int16_t column = cursor_column(), row = cursor_row();
    GameStart start = start_game_program(game_arguments());
    if (!start.started) {
        goto_cell(column, row);
        if (!start.why.empty()) console_printf("%s\r\n", start.why.c_str());
        console_printf("error running %s!", GAME_PROGRAM);
        silent_exit = 1;
        std::exit(1);
    }
    console_printf("Press any key continue...");
    wait_for_any_key();
    quit_launcher = run_once;
}

void start_game() {
    if (!run_clicked() && !key_actions.act_run) return;
    set_text_colour(14);
    banner_message("Running Brakmoor......");
    delay_ms(1000);
    mouse_hide();
    set_text_colour(7);
    clear_screen();
    write_game_config();
    run_game();
    redraw_menu = 1;
}
