// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the demo's DEFAULT.CFG as DOS DOOM II leaves it: its keys in their
// order, each line the name, two TABs and the value, CR LF line ends. The
// launcher rewrites lines 2, 3, 15 and 19 in place, so the order matters.
// Usage: make_config OUTPUT.CFG
#include "output_file.h"

#include <cstdio>
#include <string>

namespace {

struct Setting {
    const char* name;
    const char* value;
};

constexpr Setting SETTINGS[] = {
    {"mouse_sensitivity", "5"},
    {"sfx_volume", "8"},    // line 2
    {"music_volume", "8"},  // line 3
    {"show_messages", "1"},
    // Keys as keyboard scan codes: arrows, comma and full stop to strafe,
    // Ctrl to fire, space to use, Alt to strafe, right Shift to run.
    {"key_right", "77"},
    {"key_left", "75"},
    {"key_up", "72"},
    {"key_down", "80"},
    {"key_strafeleft", "51"},
    {"key_straferight", "52"},
    {"key_fire", "29"},
    {"key_use", "57"},
    {"key_strafe", "56"},
    {"key_speed", "54"},
    {"use_mouse", "1"},  // line 15
    {"mouseb_fire", "0"},
    {"mouseb_strafe", "1"},
    {"mouseb_forward", "2"},
    {"use_joystick", "0"},  // line 19
    {"joyb_fire", "0"},
    {"joyb_strafe", "1"},
    {"joyb_use", "3"},
    {"joyb_speed", "2"},
    {"screenblocks", "10"},
    {"detaillevel", "0"},
    {"snd_channels", "8"},
    {"snd_musicdevice", "3"},
    {"snd_sfxdevice", "3"},
    {"snd_sbport", "544"},  // 0x220
    {"snd_sbirq", "5"},
    {"snd_sbdma", "1"},
    {"snd_mport", "816"},  // 0x330
    {"usegamma", "0"},
    {"chatmacro0", "\"Over the moor!\""},
    {"chatmacro1", "\"Hold the keep.\""},
    {"chatmacro2", "\"I need health.\""},
    {"chatmacro3", "\"Help!\""},
    {"chatmacro4", "\"Behind you!\""},
    {"chatmacro5", "\"Follow me.\""},
    {"chatmacro6", "\"Wait here.\""},
    {"chatmacro7", "\"On my way.\""},
    {"chatmacro8", "\"Yes\""},
    {"chatmacro9", "\"No\""},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_config OUTPUT.CFG\n");
        return 2;
    }
    std::string text;
    for (const Setting& s : SETTINGS) text += std::string(s.name) + "\t\t" + s.value + "\r\n";
    std::string problem = write_file_whole(argv[1], text);
    if (!problem.empty()) {
        std::fprintf(stderr, "make_config: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
