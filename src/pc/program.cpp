// Program start and DOS-style file names.
#include "pc/host.h"
#include "pc/pc.h"

#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace pc {

bool run_program(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::fflush(nullptr);  // what the launcher wrote must come out before the child's output
    host().before_program(path, arguments);
    pid_t child = 0;
    int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    host().after_program();
    return error == 0;
}

std::string dos_file_name(const std::string& name) {
    struct stat info;
    if (lstat(name.c_str(), &info) == 0) return name;
    DIR* directory = opendir(".");
    if (directory == nullptr) return name;
    std::string found;
    int matches = 0;
    while (dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            ++matches;
        }
    }
    closedir(directory);
    return matches == 1 ? found : name;
}

}  // namespace pc
