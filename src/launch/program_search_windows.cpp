// SPDX-License-Identifier: GPL-2.0-or-later
#include "launch/program_search.h"
#include "pc/wide_text.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// "C:\..." or "C:/...", or a share ("\\server\..."): not the current
// folder's, nor the current drive's.
bool absolute_folder(const std::string& folder) {
    if (folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':')
        return folder[2] == '\\' || folder[2] == '/';
    return folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') && folder[1] == folder[0];
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// A name with an ending is tried as it is; one without, with each of
// PATHEXT's (".COM;.EXE" when it is not set).
std::vector<std::string> names_for(const std::string& name) {
    if (name.find('.') != std::string::npos) return {name};
    std::string endings = environment("PATHEXT");
    std::vector<std::string> names;
    for (const std::string& ending : split(endings.empty() ? ".COM;.EXE" : endings, ';'))
        if (!ending.empty()) names.push_back(name + ending);
    return names;
}

}  // namespace

std::string environment(const char* name) {
    const wchar_t* value = _wgetenv(pc::wide_text(name).c_str());
    return value != nullptr ? pc::utf8_text(value) : "";
}

std::vector<std::string> path_folders() {
    std::vector<std::string> folders;
    for (const std::string& folder : split(environment("PATH"), ';'))
        if (absolute_folder(folder)) folders.push_back(folder);
    return folders;
}

std::vector<std::string> program_files_in(const std::string& name, const std::vector<std::string>& folders) {
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        bool ends_in_separator = folder.back() == '\\' || folder.back() == '/';
        for (const std::string& file : names_for(name))
            files.push_back(folder + (ends_in_separator ? "" : "\\") + file);
    }
    return files;
}

std::vector<std::string> program_candidates(const std::string& name) {
    if (name.find_first_of("/\\:") != std::string::npos) return names_for(name);
    return program_files_in(name, path_folders());
}

// DOSBox for Windows always has the desktop for its window.
bool display_for_window() { return true; }
