// SPDX-License-Identifier: GPL-2.0-or-later
// The engine work's files on Windows. There is no owner to keep and no
// mode bits: ReplaceFileW keeps the old file's attributes and security.
#include "launch/engine_files.h"
#include "launch/program_search.h"
#include "pc/wide_text.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace {

// The shared code splits paths at '/' alone, so paths from the system pass through here first.
std::string with_slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The system's words for `error`, without the line end it adds.
std::string system_message(DWORD error) {
    // With ALLOCATE_BUFFER the system allocates the text itself and stores its address here, hence
    // the cast below and the LocalFree. IGNORE_INSERTS leaves placeholders such as %1 as they are,
    // since no arguments are given.
    wchar_t* text = nullptr;
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? pc::utf8_text(std::wstring(text, length)) : "error " + std::to_string(error);
    LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied", which fits into the launcher's own
    // lines.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

std::string full_path(const std::string& path) {
    std::wstring wide = pc::wide_text(path);
    // Asked with no buffer, the call returns the size including the closing zero; the second call
    // returns the length without it. A length that is not below the size means the path did not
    // fit, and the path is then returned as given.
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    DWORD length = size == 0 ? 0 : GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    return with_slashes(pc::utf8_text(full));
}

// A new file beside `target` that no one else has; INVALID_HANDLE_VALUE
// when none can be made.
HANDLE new_file_beside(const std::string& target, std::wstring& name) {
    size_t slash = target.rfind('/');
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + "." +
                           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
        name = pc::wide_text(temp);
        // CREATE_NEW fails when the name is taken, so no other file is ever overwritten. Share
        // mode 0 keeps others from opening the file until it is closed.
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name leads to another attempt. Any other error returns at once, with
        // GetLastError still set for replace_file to report.
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_all(HANDLE file, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        // WriteFile counts in a DWORD, which is narrower than size_t on 64-bit Windows, so the
        // text goes out in parts of at most 1 MiB.
        DWORD n = 0, part = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 20));
        if (!WriteFile(file, text.data() + done, part, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

// Whether the current folder takes a new file: Windows's rights say so
// only when one is made.
bool folder_takes_files() {
    // DELETE_ON_CLOSE removes the probe as its handle closes, so nothing is left in the game
    // folder.
    HANDLE probe = CreateFileW(L".brk2lnch-probe", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // A probe already there, from another launcher at the same moment for instance, counts as a
    // yes.
    if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(probe);
    return true;
}

}  // namespace

std::string current_folder() {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    DWORD length = size == 0 ? 0 : GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size) return "";
    folder.resize(length);
    std::string path = with_slashes(pc::utf8_text(folder));
    // A drive's root keeps its slash: "C:/" has three characters, and "C:" alone would mean the
    // current folder of that drive.
    if (path.size() > 3 && path.back() == '/') path.pop_back();
    return path;
}

// "C:/..." or a share ("//server/..."), with either slash.
bool absolute_path(const std::string& path) {
    // The slash after the colon is required: "C:/games" is absolute, but "C:games" depends on the
    // drive's current folder. "/games" fails the test below too, since it names no drive.
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return path[2] == '\\' || path[2] == '/';
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

// The colon counts as well, so "C:woof" is taken as a path.
bool names_a_path(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

std::string program_name_of(const std::string& path) {
    // "C:\Doom\Woof.EXE" gives "Woof": the ending is compared in lower case, while the name keeps
    // its own. A file called just ".exe" is left whole.
    size_t separator = path.find_last_of("/\\:");
    std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    std::string ending = name.size() > 4 ? name.substr(name.size() - 4) : "";
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    return ending == ".exe" ? name.substr(0, name.size() - 4) : name;
}

char folder_list_separator() { return ';'; }

// Windows has no common folder for them: the engines are found along the
// PATH, the IWADs in the game folder (and DOOMWADDIR, DOOMWADPATH).
std::vector<std::string> system_engine_folders() { return {}; }

// find_iwad looks in the current folder for doom2.wad by itself; listing the folder here lets
// freedoom2.wad be found there too.
std::vector<std::string> system_iwad_folders() {
    std::string folder = current_folder();
    if (folder.empty()) return {};
    return {folder};
}

std::string state_home(std::string& no_place) {
    std::string local = with_slashes(environment("LOCALAPPDATA"));
    if (absolute_path(local)) return local;
    no_place = "no folder for it (no LOCALAPPDATA)";
    return "";
}

// Its drive or share is there or not: only the folders after it are made,
// and only the last one's failure counts.
std::string make_folders(const std::string& path) {
    // Position 3 is just past "C:/", so the drive itself is never made. "C:/Users/me" gives
    // "C:/Users", then the whole path. On a share the first tries name the server and fail, which
    // does no harm.
    for (size_t slash = path.find('/', 3);; slash = path.find('/', slash + 1)) {
        std::wstring folder = pc::wide_text(path.substr(0, slash));
        bool made = CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
        if (slash != std::string::npos) continue;
        // The attributes decide, not CreateDirectoryW's answer: an existing folder is accepted
        // even if the call failed for another reason, and a file of that name is not.
        DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "";
        return made ? "not a folder" : system_message(GetLastError());
    }
}

bool config_stays_here(const std::string& file) {
    return GetFileAttributesW(pc::wide_text(file).c_str()) != INVALID_FILE_ATTRIBUTES || folder_takes_files();
}

ConfigRead read_config_file(const std::string& path, std::string& text, std::string& why) {
    std::wstring name = pc::wide_text(path);
    DWORD attributes = GetFileAttributesW(name.c_str());
    // Taken straight after the call, before another one can change it.
    DWORD error = GetLastError();
    if (attributes == INVALID_FILE_ATTRIBUTES && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
        return ConfigRead::missing;
    // CreateFileW opens a directory only with a special flag, so directories are not tried and end
    // below as "not a regular file". Sharing for writing lets the config be read while another
    // program has it open to write.
    HANDLE file = attributes & FILE_ATTRIBUTE_DIRECTORY
                      ? INVALID_HANDLE_VALUE
                      : CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why = system_message(GetLastError());
        return ConfigRead::refused;
    }
    // Device names such as NUL can be opened like files, but are not of the disk type.
    bool regular = file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK;
    text.clear();
    char block[4096];
    DWORD n = 0;
    while (regular && ReadFile(file, block, sizeof block, &n, nullptr) && n > 0) text.append(block, n);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (regular) return ConfigRead::read;
    why = "not a regular file";
    return ConfigRead::refused;
}

std::string replace_file(const std::string& path, const std::string& text, bool exists) {
    // The full path is sure to have a folder part, so the new file lands beside the target, where
    // it can be moved over it.
    std::string target = full_path(path);
    std::wstring temp;
    HANDLE file = new_file_beside(target, temp);
    if (file == INVALID_HANDLE_VALUE) return system_message(GetLastError());
    bool written = write_all(file, text) && FlushFileBuffers(file);
    // Kept before CloseHandle, which may set an error of its own. The file must be closed before
    // the swap, as its share mode of 0 would keep the calls below from opening it.
    DWORD error = written ? 0 : GetLastError();
    CloseHandle(file);
    std::wstring wide_target = pc::wide_text(target);
    // ReplaceFileW needs an existing target, so a config not there yet is put in place by
    // MoveFileExW below. The flag lets the swap go through even when attributes or security cannot
    // be carried over.
    if (error == 0 && exists &&
        !ReplaceFileW(wide_target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        error = GetLastError();
    // WRITE_THROUGH makes the call return only once the move is on the disk.
    if (error == 0 && !exists &&
        !MoveFileExW(temp.c_str(), wide_target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != 0) DeleteFileW(temp.c_str());
    return error != 0 ? system_message(error) : "";
}
