// SPDX-License-Identifier: GPL-2.0-or-later
// What the keys' byte sequences mean: the legacy xterm and rxvt forms, the
// kitty keyboard protocol's numbers and SGR and X10 mouse reports, as
// tables and small functions; the decoder finds where a sequence ends.
#pragma once

#include "hosts/terminal/input_decoder.h"
#include "pc/keyboard_table.h"

#include <string_view>
#include <vector>

namespace terminal {

// The numeric fields of a CSI sequence: fields split by ';', sub-fields by
// ':'; an empty one is absent.
struct Parameters {
    std::vector<std::vector<int>> fields;

    explicit Parameters(std::string_view text);
    int get(size_t field, size_t sub = 0, int absent = -1) const;
};

// The key event, if `key` is one.
void add_key(std::vector<InputEvent>& events, pc::PcKey key, pc::Modifiers modifiers,
             KeyAction action = KeyAction::Press);
// The xterm and kitty modifier parameter: 1 + bits.
pc::Modifiers modifiers_of(int parameter);
// A character as the key that types it on the US layout; None when no key does.
pc::PcKey character_key(char32_t character, pc::Modifiers& modifiers);
// C0 controls and DEL as the keys that send them in a terminal.
pc::PcKey control_key(uint8_t byte, pc::Modifiers& modifiers);
// CSI n ~ (and the rxvt and Linux console variants).
pc::PcKey tilde_key(int number);
// CSI 1 ; m X and SS3 X.
pc::PcKey letter_key(char final);
// SGR (1006) and X10 mouse reports: the button code, the cell, and whether
// SGR said it is a release.
void add_mouse(std::vector<InputEvent>& events, int code, int column, int row, bool release);
// The keys: CSI n ~, CSI 1 ; m X, and the kitty protocol's CSI ... u.
void add_csi_key(char final, const Parameters& parameters, std::vector<InputEvent>& events);

}  // namespace terminal
