// SPDX-License-Identifier: GPL-2.0-or-later
// How this system finds a program the player names, by its own rules: the
// PATH's folders and, on Windows, the PATHEXT endings. One implementation per
// system (program_search_*.cpp).
#pragma once

#include <string>
#include <vector>

// The environment variable's value; "" when it is not set.
std::string environment(const char* name);

// The PATH's absolute folders. An empty or relative entry would mean the
// game folder or one in it: never looked in.
std::vector<std::string> path_folders();

// The files a program `name` of `folders` may be, in the order they are
// tried (on Windows, a name without an ending with each of PATHEXT's).
std::vector<std::string> program_files_in(const std::string& name, const std::vector<std::string>& folders);

// The files `name` may stand for, in the order they are tried: the name
// itself when it names a path, else the program of that name in each of
// path_folders().
std::vector<std::string> program_candidates(const std::string& name);

// Whether a program that opens a window of its own (DOSBox, through SDL) has
// a display for it.
bool display_for_window();
