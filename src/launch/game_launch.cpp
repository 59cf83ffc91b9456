// The Run control and the game's start: the Run banner, the DEFAULT.CFG
// update, doom2.exe with the add-on and the player's choices, and back to
// the menu after a key.
#include "launch/launch.h"

#include "console/console.h"
#include "console/mouse.h"
#include "menu/menu.h"
#include "pc/pc.h"
#include "state/state.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* GAME_PROGRAM = "doom2.exe";

// The three cells of "Run" in the "[Run]" box; its brackets are not part of it.
bool run_clicked() { return cell_clicked(71, 24) || cell_clicked(72, 24) || cell_clicked(73, 24); }

void wait_for_any_key() {
    while (!key_waiting()) pc::idle();
    read_key();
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

void run_game() {
    // Where the cleared screen's writing stands: a host may move the cursor
    // around a start that then fails.
    int16_t column = cursor_column(), row = cursor_row();
    if (!pc::run_program(GAME_PROGRAM, game_arguments())) {
        goto_cell(column, row);
        std::string why = pc::program_start_failure();
        if (!why.empty()) console_printf("%s\r\n", why.c_str());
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
