// SPDX-License-Identifier: GPL-2.0-or-later
// DOSBox for a DOS doom2.exe: which DOSBox (BRK2LNCH_DOSBOX or the PATH's),
// whether it has a display for its window, and what DOOM wants of it.
#include "launch/launch.h"
#include "launch/program_search.h"

#include "console/console.h"

namespace {

// DOSBox by the name BRK2LNCH_DOSBOX gives (a dosbox-x or dosbox-staging
// build, say), or "dosbox", along the PATH unless the name is a path. A DOS
// program is never taken: the EXEC would want an emulator for it too.
std::string find_dosbox(const std::string& name) {
    for (const std::string& candidate : program_candidates(name))
        if (exec::can_start(candidate) && !exec::is_dos_program(candidate)) return candidate;
    return "";
}

// On the cleared screen before the game, one line: the game still starts.
void tell_config_left_out(const std::string& dosbox, exec::EmulatorNotice notice) {
    std::string asked = dosbox.substr(dosbox.rfind('/') + 1) + " -printconf";
    if (notice == exec::EmulatorNotice::config_answer_too_long)
        console_printf("DOSBox configuration not read: %s wrote over %lu bytes\r\n", asked.c_str(),
                       static_cast<unsigned long>(exec::DOS_CONFIG_ANSWER_LIMIT));
    else
        console_printf("DOSBox configuration not read: %s did not end in %i s\r\n", asked.c_str(),
                       exec::DOS_CONFIG_ANSWER_SECONDS);
}

}  // namespace

std::vector<exec::EmulatorSetting> doom_dosbox_settings() {
    // Each with the value DOSBox itself has (and writes into the
    // configuration it makes on its first start).
    return {
        // "auto" holds real-mode code, the DOS extender's start among it, to
        // 3000 cycles; DOOM wants all the host has from its first instruction.
        {"cpu", "cycles", "max", "auto"},
        // DOOM's 320x200 was drawn for a 4:3 screen, not for square pixels.
        {"render", "aspect", "true", "false"},
    };
}

DosboxChoice dosbox_for_doom() {
    DosboxChoice choice;
    choice.emulator.settings = doom_dosbox_settings();
    choice.emulator.run_files_name = "brk2lnch";
    std::string named = environment("BRK2LNCH_DOSBOX");
    std::string dosbox = find_dosbox(named.empty() ? "dosbox" : named);
    if (dosbox.empty() && named.empty())
        choice.missing = "no dosbox found (Debian package dosbox)";
    else if (dosbox.empty())
        choice.missing = "no program " + named + " (BRK2LNCH_DOSBOX)";
    else if (!display_for_window())
        choice.missing = "no display for its window";
    else
        choice.emulator.program = dosbox;
    choice.emulator.tell = [dosbox](exec::EmulatorNotice notice) { tell_config_left_out(dosbox, notice); };
    return choice;
}
