// SPDX-License-Identifier: GPL-2.0-or-later
// The installed DOOM engines Run starts where the game folder has no
// doom2.exe (or where BRK2LNCH_ENGINE names one): which engine, which IWAD,
// its words, and the config of its own that it gets for this game folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One engine as Debian ships it, and how it plays DOOM II as DOS did.
struct Engine {
    const char* name;                            // the program's file name
    const char* also_as = nullptr;               // the program found under this name when `name` is not there
    std::vector<const char*> play_options = {};  // after the IWAD and configs: what DOOM II v1.9 play needs
    bool extra_config = false;                   // a second file, -extraconfig (the engine's own keys)
    // The four settings' names in its config; nullptr: the engine has none.
    const char* sfx_volume_key = "sfx_volume";
    const char* music_volume_key = "music_volume";
    const char* mouse_key = nullptr;
    const char* joystick_key = nullptr;
    // What its config takes from DEFAULT.CFG when it is made: the whole
    // file (an engine that reads DOOM II's own file as it is), or only the
    // keys named here, whose values mean the same to the engine.
    bool takes_whole_default_cfg = false;
    std::vector<const char*> keys_from_default_cfg = {};
    // The lines its extra config starts with.
    const char* extra_config_start = "";
};

// In the order they are looked for.
const std::vector<Engine>& engine_table();
const Engine* engine_named(const std::string& name);

// The engine to start, or why there is none (the player's line).
struct EngineChoice {
    const Engine* engine = nullptr;
    std::string program;  // its absolute file
    std::string missing;
};
// The engine BRK2LNCH_ENGINE names (`named`: a table name looked for in
// `folders`, or an absolute path), or without a name the first of the table
// found in `folders`.
EngineChoice find_engine(const std::string& named, const std::vector<std::string>& folders);
// The PATH's absolute folders, then /usr/games (often not on the PATH).
std::vector<std::string> engine_folders();

// The absolute IWAD: doom2.wad of the current folder (its name matched
// ignoring case, as DOS does), else of `folders`, else freedoom2.wad of
// `folders`. Empty when none is there.
std::string find_iwad(const std::vector<std::string>& folders);
// DOOMWADDIR, the entries of DOOMWADPATH, then the system's IWAD folders.
std::vector<std::string> iwad_folders();

// The engine's config files for the current game folder (absolute): beside
// DEFAULT.CFG when they are there or the folder takes them, else under
// XDG_STATE_HOME in a folder of this game folder's own (made here).
struct EngineConfigFiles {
    std::string main;
    std::string extra;     // empty when the engine has none
    std::string no_place;  // why there is no folder for them; empty when all is well
};
EngineConfigFiles engine_config_files(const Engine& engine);

// The engine's words: its name, the IWAD, its configs and what it needs to
// play as DOOM II did, then `dos_words` (doom2.exe's, its name left out),
// the add-on after -file named as DOS finds it in the current folder.
std::vector<std::string> engine_arguments(const Engine& engine, const std::string& iwad, const EngineConfigFiles& files,
                                          const std::vector<std::string>& dos_words);

// The launcher's four values by the engine's names for them, 0-15 volumes.
std::vector<std::pair<std::string, std::string>> engine_settings(const Engine& engine);

// Before each Run: the configs made when missing (the main one from
// DEFAULT.CFG), then the four values written into the main one by name. A
// file that cannot be written gets a one-line notice; the game still starts.
// One that is not a regular file is never given to the engine: its
// namesake in the state folder is used (and `files` names it), or, when
// that cannot be, the line returned says why the game cannot start.
std::string write_engine_config(const Engine& engine, EngineConfigFiles& files);

// `text` (a config of `name value` lines) with each key's value replaced
// wherever it stands, and a line added at the end for a key it lacks; every
// other byte kept.
std::string with_config_values(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values);
