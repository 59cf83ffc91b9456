// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, options, help and the exit handler.
#include "core/launcher.h"

#include "console/console.h"
#include "console/mouse.h"
#include "data/launcher_data.h"
#include "pc/pc.h"
#include "state/state.h"
#include "title/title_sequence.h"

#include <strings.h>

#include <cstdlib>

// Takes the launcher from its arguments to the main loop and cleans up at exit. The exit handler
// is registered only after the data is loaded and help is dealt with, so those early exits keep
// their text on the screen. The keyboard vector is saved just before the main loop and put back by
// the handler. A mouse error sets silent_exit through the hook, which spares its message.
void (*saved_keyboard_vector)() = nullptr;

namespace {
// An error exit leaves its message on the screen.
void mark_silent_exit() { silent_exit = 1; }
}  // namespace

int launcher_main(int argc, char** argv) {
    uint8_t option_bits = 0;
    set_error_exit_hook(mark_silent_exit);
    clear_screen();
    if (!load_launcher_data()) std::exit(1);
    parse_options(argc, argv, option_bits);
    // Holds 2, not 1, when the option is given, so test it for non-zero.
    run_once = static_cast<int8_t>(option_bits & OPT_RUN_ONCE);
    if (option_bits & OPT_HELP) show_help();
    if (!(option_bits & OPT_SKIP_PICTURE)) show_title_picture();
    std::atexit(restore_on_exit);
    saved_keyboard_vector = pc::get_interrupt_vector(pc::KEYBOARD_INTERRUPT);
    main_loop();
    return 0;
}

void parse_options(int argc, char** argv, uint8_t& option_bits) {
    option_bits = 0;
    if (argc < 2) return;
    for (int i = 1; i < argc; ++i) {
        // Case is ignored and unknown arguments are passed over; "-SKIP -1" gives 1 | 2 = 3.
        if (strcasecmp(argv[i], "-skip") == 0) option_bits |= OPT_SKIP_PICTURE;
        if (strcasecmp(argv[i], "-1") == 0) option_bits |= OPT_RUN_ONCE;
        if (strcasecmp(argv[i], "-?") == 0) option_bits |= OPT_HELP;
    }
}

void show_help() {
    goto_cell(1, 3);
    stdout_printf("QKM Brakmoor launcher\n\n");
    stdout_printf(" BRK2LNCH [options]\n");
    stdout_printf("      -skip : skips 'The Brakmoor' picture\n");
    stdout_printf("      -1    : runs launcher only once\n");
    stdout_printf("      -?    : this screen\n\n");
    stdout_printf(" Up/Down/PGUP/PGDN: select level to warp to (highlighted in red)\n");
    stdout_printf(" D   - Change Difficulty\n");
    stdout_printf(" R   - Run Brakmoor\n");
    stdout_printf(" Esc - Exit\n");
    stdout_printf(" You can also use the mouse\n");
    std::exit(0);
}

void restore_on_exit() {
    pc::set_interrupt_vector(pc::KEYBOARD_INTERRUPT, saved_keyboard_vector);
    set_text_background(0);
    // Grey on black must be set before clear_screen, which fills the cells with the current
    // colours.
    set_text_colour(7);
    mouse_hide();
    set_cursor_shape(CURSOR_NORMAL);
    if (silent_exit) return;
    clear_screen();
    stdout_printf("QKM Brakmoor Launcher\n");
    stdout_printf("DRX Brakmoor for id Software's DOOM\n");
}
