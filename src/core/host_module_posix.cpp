// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/host_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <vector>

namespace {

// The folders named at build time, the first relative to the program's own.
std::vector<std::string> module_folders() {
    char program[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length. On failure
    // only the build-time folder is searched.
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    std::vector<std::string> folders;
    if (length > 0) {
        std::string own(program, static_cast<size_t>(length));
        // Cuts the program's name off: /usr/bin/brk2lnch leaves /usr/bin.
        own.erase(own.rfind('/'));
        folders.push_back(own + "/" BRK2LNCH_MODULE_FOLDER_FROM_PROGRAM);
        folders.push_back(own);
    }
    folders.push_back(BRK2LNCH_MODULE_FOLDER);
    return folders;
}

}  // namespace

bool install_host_module(const std::string& name, std::string& error) {
    std::string file = "brk2lnch-" + name + ".so";
    for (const std::string& folder : module_folders()) {
        std::string path = folder + "/" + file;
        // Only an unreadable or absent file moves the search on; one that is found but fails to
        // load ends it.
        if (access(path.c_str(), R_OK) != 0) continue;
        // RTLD_NOW makes missing symbols fail here, not in the middle of play. The module is never
        // closed, since an installed host runs from its code.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            error = dlerror();
            return false;
        }
        auto install = reinterpret_cast<bool (*)(std::string*)>(dlsym(module, "brk2lnch_install_host"));
        if (install == nullptr) {
            error = path + " is no host of this launcher";
            return false;
        }
        return install(&error);
    }
    // Names just the first folder searched; the list always holds at least one.
    error = file + " is not installed (looked for in " + module_folders().front() + ")";
    return false;
}
