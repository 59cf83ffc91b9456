// SPDX-License-Identifier: GPL-2.0-or-later
// What the engine work needs of the system's files and folders, one
// implementation per system (engine_files_*.cpp); the engine logic is the
// same on all. Paths are given with '/', which Windows takes too.
#pragma once

#include <string>
#include <vector>

// The current folder; empty when it is unknown.
std::string current_folder();
// A path that names the same file from any current folder.
bool absolute_path(const std::string& path);
// Whether `name` names a file by its path rather than by a program name.
bool names_a_path(const std::string& name);
// The program name a file path stands for (Windows: its ".exe" left off).
std::string program_name_of(const std::string& path);
// Between the folders of a list such as DOOMWADPATH.
char folder_list_separator();
// Where engines and IWADs are kept beyond the PATH and DOOMWADDIR /
// DOOMWADPATH: the system's own folders for them.
std::vector<std::string> system_engine_folders();
std::vector<std::string> system_iwad_folders();
// The folder under which the player's state is kept; empty, with the
// reason, when there is none.
std::string state_home(std::string& no_place);
// Each missing folder of `path` made, for the player alone: empty, or why not.
std::string make_folders(const std::string& path);
// Whether a config named `file` goes in the current folder: it is there
// already, or the folder takes new files.
bool config_stays_here(const std::string& file);

// The text of a config file. `missing`: there is none; `refused`: `why` says
// why it cannot be read (not a regular file, say). Read without blocking.
enum class ConfigRead { read, missing, refused };
ConfigRead read_config_file(const std::string& path, std::string& text, std::string& why);
// `text` in place of the file at `path` (through a link to where it points,
// even where nothing is there yet),
// all at once: a new file beside it, put over it, so that a full disk or a
// crash leaves the old one whole. `exists`: the old one's mode is kept.
// Empty, or why not.
std::string replace_file(const std::string& path, const std::string& text, bool exists);
