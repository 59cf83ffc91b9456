// SPDX-License-Identifier: GPL-2.0-or-later
// Desktop entries for game folders: a menu entry that starts the launcher in
// a given folder, and its icon, the folder's title picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The same folder (by its absolute path) always gives the same id, so that
// a second entry for it replaces the first.
std::string desktop_entry_id(const std::string& folder);

// Whether text can stand in an entry: UTF-8, and no control character but
// the tab, the newline and CR, which desktop_value escapes.
bool fits_desktop_value(const std::string& text);
// Text as an entry's string value: backslash, newline, tab and CR escaped,
// a blank at its start or end as \s, so that nothing in it can start a key
// of its own and a reader that trims lines keeps it whole.
std::string desktop_value(const std::string& text);

// The entry: `name` in the menu, started in `folder` (absolute), its icon
// found by `id` in the icon theme. The command is fixed: the folder is only
// where it starts.
std::string desktop_entry_text(const std::string& name, const std::string& folder, const std::string& id);

// The icon's size, and the title picture letterboxed into it: RGBA, the
// rows above and below it transparent.
constexpr int ENTRY_ICON_SIZE = 256;
std::vector<uint8_t> letterboxed_icon(const std::vector<uint8_t>& pixels, int width, int height,
                                      const std::array<std::array<uint8_t, 3>, 256>& palette);
