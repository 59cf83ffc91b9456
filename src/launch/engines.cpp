// SPDX-License-Identifier: GPL-2.0-or-later
// The engine table, and finding an engine and an IWAD the way an engine
// player already keeps them.
#include "launch/engines.h"

#include "exec/exec.h"
#include "launch/engine_files.h"
#include "launch/program_search.h"
#include "pc/dos_files.h"
#include "state/state.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace {

// The DOS-era keys whose values the Boom-line engines read the same way;
// key bindings and sound cards are numbered otherwise there.
const std::vector<const char*> SHARED_DISPLAY_KEYS = {"screenblocks", "show_messages", "usegamma"};

// ENDOOM would wait for a key of its own before the launcher's "Press any
// key continue...": DOS showed it and ended at once. Only where the config
// is made; a player who wants it back sets it to 1.
constexpr const char* NO_ENDOOM_WAIT = "show_endoom 0\n";

// Closest to DOS first: chocolate plays as DOOM II v1.9 did and reads its
// DEFAULT.CFG as it is; crispy is that with more resolution; dsda and woof
// need a compatibility level, and woof has no mouse or joystick setting.
// prboom-plus is Debian's old name for dsda-doom, which Debian 12 installs
// under its new name alone.
// clang-format off
const std::vector<Engine> ENGINES = {
    {.name = "chocolate-doom", .extra_config = true, .mouse_key = "use_mouse", .joystick_key = "use_joystick",
     .takes_whole_default_cfg = true, .extra_config_start = NO_ENDOOM_WAIT},
    {.name = "crispy-doom", .extra_config = true, .mouse_key = "use_mouse", .joystick_key = "use_joystick",
     .takes_whole_default_cfg = true, .extra_config_start = NO_ENDOOM_WAIT},
    {.name = "dsda-doom", .play_options = {"-complevel", "2"}, .mouse_key = "use_mouse",
     .joystick_key = "use_game_controller", .keys_from_default_cfg = SHARED_DISPLAY_KEYS},
    {.name = "prboom-plus", .also_as = "dsda-doom", .play_options = {"-complevel", "2"}, .mouse_key = "use_mouse",
     .joystick_key = "use_game_controller", .keys_from_default_cfg = SHARED_DISPLAY_KEYS},
    {.name = "woof", .play_options = {"-complevel", "vanilla"},
     .keys_from_default_cfg = {"screenblocks", "show_messages"}},
};
// clang-format on

std::string table_names() {
    std::string names;
    for (size_t i = 0; i < ENGINES.size(); ++i)
        names += (i == 0 ? "" : i + 1 == ENGINES.size() ? " or " : ", ") + std::string(ENGINES[i].name);
    return names;
}

// The first of `folders` that has `name` as a program we may start. A DOS
// program is never taken: it would want DOSBox, not be an engine.
std::string program_in(const std::string& name, const std::vector<std::string>& folders) {
    for (const std::string& file : program_files_in(name, folders))
        if (exec::can_start(file) && !exec::is_dos_program(file)) return file;
    return "";
}

// The engine's program in `folders`, under its own name or else the other.
std::string engine_program_in(const Engine& engine, const std::vector<std::string>& folders) {
    std::string program = program_in(engine.name, folders);
    if (program.empty() && engine.also_as != nullptr) program = program_in(engine.also_as, folders);
    return program;
}

EngineChoice named_engine(const std::string& named, const std::vector<std::string>& folders) {
    EngineChoice choice;
    bool path = names_a_path(named);
    if (path && !absolute_path(named)) {
        choice.missing = "BRK2LNCH_ENGINE: " + named + " is neither an engine's name nor an absolute path";
        return choice;
    }
    if (path && exec::is_dos_program(named)) {
        choice.missing = "BRK2LNCH_ENGINE: " + named + " is a DOS program, not an engine";
        return choice;
    }
    std::string name = path ? program_name_of(named) : named;
    choice.engine = engine_named(name);
    if (choice.engine == nullptr) {
        choice.missing = "BRK2LNCH_ENGINE: " + name + " is not an engine the launcher knows (" + table_names() + ")";
        return choice;
    }
    choice.program = path ? (exec::can_start(named) ? named : "") : engine_program_in(*choice.engine, folders);
    if (choice.program.empty()) choice.missing = "BRK2LNCH_ENGINE: no program " + named;
    return choice;
}

// A regular file `name` of `folder`, the name matched ignoring case as
// chocolate-doom does; its absolute path, or empty.
std::string file_in(const std::string& folder, const std::string& name) {
    struct stat info;
    std::string exact = folder + "/" + name;
    if (stat(exact.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return exact;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return "";
    std::vector<std::string> matches;
    while (dirent* entry = readdir(directory))
        if (strcasecmp(entry->d_name, name.c_str()) == 0) matches.push_back(folder + "/" + entry->d_name);
    closedir(directory);
    std::sort(matches.begin(), matches.end());
    for (const std::string& match : matches)
        if (stat(match.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return match;
    return "";
}

// The IWAD `name` an entry of the IWAD folders stands for: a regular file
// of that name (ignoring case) in it, or the entry itself when it is such a
// file, as the engines take DOOMWADPATH's entries. Empty when neither.
std::string iwad_of_entry(const std::string& entry, const std::string& name) {
    struct stat info;
    std::string base = entry.substr(entry.find_last_of("/\\") + 1);
    if (strcasecmp(base.c_str(), name.c_str()) == 0 && stat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return entry;
    return file_in(entry, name);
}

}  // namespace

const std::vector<Engine>& engine_table() { return ENGINES; }

const Engine* engine_named(const std::string& name) {
    for (const Engine& engine : ENGINES)
        if (name == engine.name) return &engine;
    return nullptr;
}

EngineChoice find_engine(const std::string& named, const std::vector<std::string>& folders) {
    if (!named.empty()) return named_engine(named, folders);
    for (const Engine& engine : ENGINES) {
        std::string program = engine_program_in(engine, folders);
        if (!program.empty()) return {&engine, program, ""};
    }
    return {nullptr, "",
            "no doom2.exe in this folder, and no DOOM engine installed (Debian packages chocolate-doom, "
            "crispy-doom, dsda-doom, woof-doom)"};
}

std::vector<std::string> engine_folders() {
    std::vector<std::string> folders = path_folders();
    for (const std::string& folder : system_engine_folders()) folders.push_back(folder);
    return folders;
}

std::string find_iwad(const std::vector<std::string>& folders) {
    // A folder named doom2.wad does not hide a file DOOM2.WAD beside it.
    if (std::string folder = current_folder(); !folder.empty())
        if (std::string own = file_in(folder, "doom2.wad"); !own.empty()) return own;
    for (const char* name : {"doom2.wad", "freedoom2.wad"})
        for (const std::string& entry : folders)
            if (std::string file = iwad_of_entry(entry, name); !file.empty()) return file;
    return "";
}

std::vector<std::string> iwad_folders() {
    std::vector<std::string> folders;
    auto add = [&](const std::string& folder) {
        if (absolute_path(folder)) folders.push_back(folder);
    };
    add(environment("DOOMWADDIR"));
    std::istringstream path(environment("DOOMWADPATH"));
    for (std::string folder; std::getline(path, folder, folder_list_separator());) add(folder);
    for (const std::string& folder : system_iwad_folders()) add(folder);
    return folders;
}

std::vector<std::string> engine_arguments(const Engine& engine, const std::string& iwad, const EngineConfigFiles& files,
                                          const std::vector<std::string>& dos_words) {
    std::vector<std::string> words = {engine.name, "-iwad", iwad, "-config", files.main};
    if (engine.extra_config) words.insert(words.end(), {"-extraconfig", files.extra});
    words.insert(words.end(), engine.play_options.begin(), engine.play_options.end());
    // Found as DOS would have opened it: dsda-doom matches -file names by case.
    for (size_t i = 0; i < dos_words.size(); ++i)
        words.push_back(i > 0 && dos_words[i - 1] == "-file" ? pc::dos_file_name(dos_words[i]) : dos_words[i]);
    return words;
}

std::vector<std::pair<std::string, std::string>> engine_settings(const Engine& engine) {
    auto volume = [](int16_t value) { return std::to_string(std::clamp<int16_t>(value, 0, 15)); };
    std::vector<std::pair<std::string, std::string>> values = {
        {engine.sfx_volume_key, volume(launch_settings.sfx_volume)},
        {engine.music_volume_key, volume(launch_settings.music_volume)}};
    if (engine.mouse_key != nullptr)
        values.push_back({engine.mouse_key, launch_settings.control_device == CONTROL_MOUSE ? "1" : "0"});
    if (engine.joystick_key != nullptr)
        values.push_back({engine.joystick_key, launch_settings.control_device == CONTROL_JOYSTICK ? "1" : "0"});
    return values;
}
