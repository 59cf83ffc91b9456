// SPDX-License-Identifier: GPL-2.0-or-later
#include "launch/program_search.h"

#include <cstdlib>
#include <sstream>

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> program_candidates(const std::string& name) {
    if (name.find('/') != std::string::npos) return {name};
    std::vector<std::string> candidates;
    std::istringstream path(environment("PATH"));
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && folder[0] == '/') candidates.push_back(folder + "/" + name);
    return candidates;
}

// X11, Wayland, or a driver named outright.
bool display_for_window() {
    return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty() ||
           !environment("SDL_VIDEODRIVER").empty();
}
