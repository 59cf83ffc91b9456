// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands.h"

#include "data_file.h"
#include "desktop_entry.h"
#include "indexed_png.h"
#include "output_file.h"

#include "data/launcher_data.h"
#include "pc/dos_files.h"
#include "state/state.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The most of each input that the format can use. Names: 31 lines of 29
// characters of up to 4 UTF-8 bytes, with room to spare. A 240 by 70 picture
// is some 17 KB unpacked; the room is for what editors add (colour
// profiles, comments). The launcher reads a data file up to the end of the
// largest picture at the farthest section offset and never further.
constexpr size_t NAMES_LIMIT = 64 * 1024;
constexpr size_t PICTURE_LIMIT = 512 * 1024;
constexpr size_t DATA_FILE_LIMIT = 32767 + 788 + 65535;

// A desktop entry's name unless the author gives one, as the launcher's
// window is titled.
constexpr const char* ADD_ON_NAME = "Brakmoor 2";

int refuse(const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) std::fprintf(stderr, "brk2lnch-dat: %s\n", problem.c_str());
    std::fprintf(stderr, "brk2lnch-dat: nothing written\n");
    return EXIT_REFUSED;
}

std::vector<std::string> read_names(const std::string& path, std::vector<std::string>& names) {
    std::string problem;
    std::string text = read_input_file(path, NAMES_LIMIT, Beyond::refuse, problem);
    if (!problem.empty()) return {problem};
    return parse_names(text, path, names);
}

std::vector<std::string> read_picture(const std::string& path, IndexedPicture& picture) {
    std::string problem;
    std::string png = read_input_file(path, PICTURE_LIMIT, Beyond::refuse, problem);
    if (!problem.empty()) return {problem};
    std::vector<std::string> problems;
    problem = decode_indexed_png(png, picture);
    if (!problem.empty()) problems.push_back(path + ": " + problem);
    if (picture.width > 0 && (picture.width != PICTURE_WIDTH || picture.height != PICTURE_HEIGHT))
        problems.push_back(path + " is " + std::to_string(picture.width) + " by " + std::to_string(picture.height) +
                           " pixels; the title picture is " + std::to_string(PICTURE_WIDTH) + " by " +
                           std::to_string(PICTURE_HEIGHT));
    return problems;
}

// Reads a data file as the launcher does. Fills the launcher's objects on
// success; otherwise `problem` says why not.
bool read_as_launcher(const std::string& path, std::string& problem) {
    std::string bytes = read_input_file(path, DATA_FILE_LIMIT, Beyond::ignore, problem);
    if (!problem.empty()) return false;
    // The launcher's reader takes a FILE: it is given the bytes just read,
    // so that it reads the same regular file, no further.
    std::FILE* file = bytes.empty() ? nullptr : fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr && !bytes.empty()) {
        problem = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bool accepted = file != nullptr && read_launcher_data(file);
    if (file != nullptr) std::fclose(file);
    if (accepted) return true;
    std::string reason = refusal_reason(bytes);
    problem = path + ": the launcher refuses it (\"Invalid DAT file!\"): " +
              (reason.empty() ? std::string("its reader stopped early") : reason);
    return false;
}

void release_picture() {
    delete[] title_picture;
    title_picture = nullptr;
}

std::string make_directory(const std::string& directory) {
    struct stat info;
    if (stat(directory.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? "" : directory + " exists and is not a directory";
    if (mkdir(directory.c_str(), 0777) != 0) return "cannot make " + directory + ": " + std::strerror(errno);
    return "";
}

// mkdir -p; a folder made is the user's alone, as the XDG base directory rules ask.
std::string make_directories(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot make " + part + ": " + std::strerror(errno);
        if (slash == std::string::npos) return "";
    }
}

// Where the user's own data goes: $XDG_DATA_HOME when it is an absolute
// path (a relative one is to be ignored), else ~/.local/share.
std::string user_data_folder(std::string& problem) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
    problem = "neither XDG_DATA_HOME nor HOME names a folder to put the entry in";
    return "";
}

// The folder as its absolute path, holding a data file the launcher takes,
// whose picture fills `data`.
std::string game_folder(const std::string& folder, LauncherData& data, std::string& problem) {
    char resolved[PATH_MAX];
    struct stat info;
    if (realpath(folder.c_str(), resolved) == nullptr || stat(resolved, &info) != 0) {
        problem = "cannot find " + folder + ": " + std::strerror(errno);
        return "";
    }
    if (!S_ISDIR(info.st_mode) || chdir(resolved) != 0) {
        problem = folder + " is not a folder";
        return "";
    }
    // Found as the launcher finds it, started there.
    std::string data_file = pc::dos_file_name(LAUNCHER_DATA_FILE);
    if (!read_as_launcher(data_file, problem)) {
        problem = folder + " is no game folder of the launcher's: " + problem;
        return "";
    }
    data = data_from_launcher();
    release_picture();
    return resolved;
}

}  // namespace

int desktop_command(const std::string& folder_given, const std::string& name_given) {
    LauncherData data;
    std::string problem;
    std::string folder = game_folder(folder_given, data, problem);
    if (!problem.empty()) return refuse({problem});
    std::string name = name_given.empty() ? ADD_ON_NAME : name_given;
    if (!fits_desktop_value(folder))
        problem = folder + ": a desktop entry holds only UTF-8 text without control codes";
    else if (!fits_desktop_value(name))
        problem = "the name given: a desktop entry holds only UTF-8 text without control codes";
    std::string data_home = problem.empty() ? user_data_folder(problem) : "";
    if (!problem.empty()) return refuse({problem});
    std::string id = desktop_entry_id(folder);
    std::string entry = data_home + "/applications/" + id + ".desktop";
    std::string icons = data_home + "/icons/hicolor/" + std::to_string(ENTRY_ICON_SIZE) + "x" +
                        std::to_string(ENTRY_ICON_SIZE) + "/apps";
    std::string icon = icons + "/" + id + ".png";
    std::string png = encode_rgba_png(ENTRY_ICON_SIZE, ENTRY_ICON_SIZE,
                                      letterboxed_icon(data.pixels, PICTURE_WIDTH, PICTURE_HEIGHT, data.palette));
    problem = make_directories(data_home + "/applications");
    if (problem.empty()) problem = make_directories(icons);
    if (problem.empty()) problem = write_files_whole({{icon, png}, {entry, desktop_entry_text(name, folder, id)}});
    if (!problem.empty()) return refuse({problem});
    std::printf("wrote %s\nand its icon %s\n", entry.c_str(), icon.c_str());
    return EXIT_DONE;
}

int pack_command(const std::string& names_path, const std::string& picture_path, const std::string& output_path) {
    LauncherData data;
    IndexedPicture picture;
    std::vector<std::string> problems = read_names(names_path, data.names);
    std::vector<std::string> picture_problems = read_picture(picture_path, picture);
    problems.insert(problems.end(), picture_problems.begin(), picture_problems.end());
    if (!problems.empty()) return refuse(problems);
    data.palette = picture.palette;
    data.pixels = picture.pixels;
    std::string problem = write_file_whole(output_path, encode_data_file(data));
    if (!problem.empty()) return refuse({problem});
    std::printf("wrote %s: %d level names, a %d by %d picture, %d palette colours\n", output_path.c_str(), NAME_COUNT,
                PICTURE_WIDTH, PICTURE_HEIGHT, picture.palette_size);
    return EXIT_DONE;
}

int unpack_command(const std::string& data_path, const std::string& directory) {
    std::string problem;
    if (!read_as_launcher(data_path, problem)) return refuse({problem});
    LauncherData data = data_from_launcher();
    release_picture();
    IndexedPicture picture;
    picture.width = PICTURE_WIDTH;
    picture.height = PICTURE_HEIGHT;
    picture.palette = data.palette;
    picture.palette_size = 256;
    picture.pixels = data.pixels;
    std::string png = encode_indexed_png(picture);
    if (png.empty()) return refuse({"cannot encode the picture as PNG"});
    problem = make_directory(directory);
    if (problem.empty())
        problem =
            write_files_whole({{directory + "/names.txt", names_text(data.names)}, {directory + "/title.png", png}});
    if (!problem.empty()) return refuse({problem});
    std::printf("wrote %s/names.txt and %s/title.png\n", directory.c_str(), directory.c_str());
    return EXIT_DONE;
}

int check_command(const std::string& data_path) {
    std::string problem;
    if (!read_as_launcher(data_path, problem)) {
        std::printf("%s\n", problem.c_str());
        return EXIT_REFUSED;
    }
    std::printf("%s: the launcher accepts it.\n", data_path.c_str());
    for (int slot = 0; slot < NAME_COUNT; ++slot) {
        std::printf("%2d  %s\n", slot + 1, cp437_text(slot_name(slot)).c_str());
        std::string note = slot_note(slot);
        if (!note.empty()) std::printf("    note: level %d %s\n", slot + 1, note.c_str());
    }
    std::printf("title picture: %d by %d pixels from a picture block of %u bytes, 256 palette colours\n", PICTURE_WIDTH,
                PICTURE_HEIGHT, static_cast<unsigned>(title_picture_size));
    release_picture();
    return EXIT_DONE;
}
