// SPDX-License-Identifier: GPL-2.0-or-later
// The engine's config for this game folder: where it lives, how it is made
// from DEFAULT.CFG, and the four values written into it by name before each
// Run. The engine rewrites the whole file on exit in an order of its own, so
// nothing here counts lines.
#include "launch/engines.h"

#include "console/console.h"
#include "launch/engine_files.h"
#include "launch/program_search.h"
#include "pc/dos_files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// The game folder's own name and a hash of its whole path: readable, and
// two folders of one name stay apart.
std::string folder_id(const std::string& folder) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder) hash = (hash ^ c) * 1099511628211ull;
    std::string name = folder.substr(folder.rfind('/') + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
    char id[24];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
    return (name.empty() || name[0] == '.' ? "" : name + "-") + id;
}

// <state home>/brk2lnch/<folder id>, made when missing; empty, with the
// reason, when it cannot be.
std::string state_folder(const std::string& game_folder, std::string& no_place) {
    std::string state = state_home(no_place);
    if (state.empty()) return "";
    std::string folder = state + "/brk2lnch/" + folder_id(game_folder);
    no_place = make_folders(folder);
    return folder;
}

// What the main config starts from: DEFAULT.CFG (a regular file, read
// without blocking), whole or only the keys the engine shares with it.
std::string config_start(const Engine& engine) {
    std::vector<std::string> matches = pc::dos_file_matches("DEFAULT.CFG");
    std::string text, why;
    if (matches.size() != 1 || read_config_file(matches[0], text, why) != ConfigRead::read) return "";
    if (engine.takes_whole_default_cfg) return text;
    std::string shared;
    for (size_t start = 0, end; start < text.size(); start = end) {
        end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        std::string key = line.substr(0, line.find_first_of(" \t\r\n"));
        for (const char* wanted : engine.keys_from_default_cfg)
            if (key == wanted) shared += line;
    }
    return shared;
}

// The file made from `start` when missing, then `values` written into it;
// only a regular file, opened without blocking. Empty, or why not;
// `refused`: the file is no config the engine could read either.
std::string update_config_file(const std::string& path, const Values& values, const std::string& start, bool& refused) {
    std::string text, why;
    ConfigRead read = read_config_file(path, text, why);
    refused = read == ConfigRead::refused;
    if (refused) return why;
    if (read == ConfigRead::missing) text = start;
    std::string updated = with_config_values(text, values);
    if (read == ConfigRead::read && updated == text) return "";
    return replace_file(path, updated, read == ConfigRead::read);
}

std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void report_not_saved(const std::string& path, const std::string& reason) {
    console_printf("%s not saved: %s\r\n", file_name_of(path).c_str(), reason.c_str());
}

// One config updated; a refused one (a FIFO would block the engine for
// ever) is left alone and replaced by its namesake in the state folder,
// which `path` then names. Empty, or the line why the game cannot start.
std::string update_or_move(const Engine& engine, std::string& path, const Values& values, const std::string& start) {
    bool refused = false;
    std::string why = update_config_file(path, values, start, refused);
    if (!why.empty()) report_not_saved(path, why);
    if (!refused) return "";
    std::string no_place;
    std::string folder = state_folder(current_folder(), no_place);
    std::string moved = folder + "/" + file_name_of(path);
    if (!no_place.empty() || folder.empty() || moved == path)
        return std::string(engine.name) + " has no place for its settings: " + path + " is " + why;
    path = moved;
    console_printf("%s gets %s instead\r\n", engine.name, path.c_str());
    return update_or_move(engine, path, values, start);
}

// One line of a config with the value of its key, when `values` has it.
std::string with_line_value(const std::string& line, const Values& values, std::vector<bool>& found) {
    size_t key_start = line.find_first_not_of(" \t");
    if (key_start == std::string::npos) return line;
    size_t key_end = std::min(line.find_first_of(" \t\r\n", key_start), line.size());
    std::string key = line.substr(key_start, key_end - key_start);
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].first != key) continue;
        found[i] = true;
        size_t value_start = std::min(line.find_first_not_of(" \t", key_end), line.size());
        if (value_start == line.size() || line[value_start] == '\r' || line[value_start] == '\n')
            return line.substr(0, key_end) + " " + values[i].second + line.substr(key_end);
        size_t value_end = std::min(line.find_first_of(" \t\r\n", value_start), line.size());
        return line.substr(0, value_start) + values[i].second + line.substr(value_end);
    }
    return line;
}

}  // namespace

std::string with_config_values(const std::string& text, const Values& values) {
    std::vector<bool> found(values.size());
    std::string updated;
    for (size_t start = 0, end; start < text.size(); start = end) {
        end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        updated += with_line_value(text.substr(start, end - start), values, found);
    }
    // Lines added as the file's first line ends; LF, as the engines write, in an empty file.
    size_t first_end = text.find('\n');
    const char* line_end =
        first_end != std::string::npos && first_end > 0 && text[first_end - 1] == '\r' ? "\r\n" : "\n";
    for (size_t i = 0; i < values.size(); ++i) {
        if (found[i]) continue;
        if (!updated.empty() && updated.back() != '\n') updated += line_end;
        updated += values[i].first + " " + values[i].second + line_end;
    }
    return updated;
}

EngineConfigFiles engine_config_files(const Engine& engine) {
    std::string main = std::string("brk2lnch-") + engine.name + ".cfg";
    std::string extra = engine.extra_config ? std::string("brk2lnch-") + engine.name + "-extra.cfg" : "";
    EngineConfigFiles files;
    std::string folder = current_folder();
    // Gone (deleted while the launcher ran): "." may still take files, but
    // they would land at no path anyone could name again.
    if (folder.empty()) {
        files.no_place = "the game folder's path is unknown (was it removed?)";
        return files;
    }
    if (!config_stays_here(main)) folder = state_folder(folder, files.no_place);
    files.main = folder + "/" + main;
    if (!extra.empty()) files.extra = folder + "/" + extra;
    return files;
}

std::string write_engine_config(const Engine& engine, EngineConfigFiles& files) {
    if (engine.extra_config) {
        std::string why = update_or_move(engine, files.extra, {}, engine.extra_config_start);
        if (!why.empty()) return why;
    }
    return update_or_move(engine, files.main, engine_settings(engine), config_start(engine));
}
