// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped launcher: on the terminal host, or in a window of its own; on
// Windows in its console. The one file that names hosts; each is one line of
// `offers`. The window is a module (host_module.h), loaded only when chosen.
#include "core/host_choice.h"
#include "core/host_module.h"
#include "core/launcher.h"
#include "pc/host.h"
#ifdef _WIN32
#include "hosts/console/win32_console_host.h"
#else
#include "hosts/terminal/terminal_host.h"
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#ifdef _WIN32
bool install_console(std::string& error) { return console::install_console_host(error) != nullptr; }
#else
bool install_terminal(std::string& /*error*/) {
    terminal::install_terminal_host();
    return true;
}

bool install_window(std::string& error) {
    if (install_host_module("window", error)) return true;
    error = "no window can be opened: " + error;
    return false;
}

// A standard stream closed by whatever started the launcher would take the
// number of the next file it opens (the terminal, a display's connection),
// and its text would go there: each closed one becomes the null device.
bool open_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int null = open("/dev/null", O_RDWR);  // the lowest free number: this one
        if (null < 0) return false;
        if (null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    if (!open_closed_standard_streams()) return 1;
#endif
    // In order of preference when BRK2LNCH_HOST does not choose.
    const HostOffer offers[] = {
#ifdef _WIN32
        {"console", has_console(), install_console},
#else
        {"terminal", has_terminal(), install_terminal},
        {"window", has_display(), install_window},
#endif
    };
    // First, so that the host's finish (the terminal put back, the window
    // closed) runs after the launcher's own exit handler has drawn its last
    // screen.
    std::string error;
    if (!choose_host(offers, std::getenv("BRK2LNCH_HOST")).install(error)) {
        std::fprintf(stderr, "brk2lnch: %s\n", error.c_str());
        return 1;
    }
    return launcher_main(argc, argv);
}
