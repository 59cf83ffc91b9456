// SPDX-License-Identifier: GPL-2.0-or-later
#include "launch/program_search.h"

#include <cstdlib>
#include <sstream>

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // A null pointer must not reach std::string, so an unset variable reads the same as one set to
    // nothing.
    return value != nullptr ? value : "";
}

std::vector<std::string> path_folders() {
    std::vector<std::string> folders;
    std::istringstream path(environment("PATH"));
    // "/usr/bin::bin:/opt" yields "/usr/bin" and "/opt", in PATH order; duplicates stay.
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    return folders;
}

std::vector<std::string> program_files_in(const std::string& name, const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    // Only joins text: the disk is not looked at, so a candidate may not exist.
    for (const std::string& folder : folders) files.push_back(folder + "/" + name);
    return files;
}

std::vector<std::string> program_candidates(const std::string& name) {
    // One slash anywhere skips the PATH: "./dosbox" stays relative to the current folder.
    if (name.find('/') != std::string::npos) return {name};
    return program_files_in(name, path_folders());
}

// X11, Wayland, or a driver named outright.
bool display_for_window() {
    return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty() ||
           !environment("SDL_VIDEODRIVER").empty();
}
