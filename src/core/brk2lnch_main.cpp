// The shipped launcher: on the terminal host, or in a window of its own.
#include "core/launcher.h"
#include "hosts/terminal/terminal_host.h"
#include "hosts/window/host_choice.h"
#include "hosts/window/window_host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int run_in_window(int argc, char** argv) {
    std::string error;
    window::WindowHost* host = window::install_window_host(error);
    if (host == nullptr) {
        std::fprintf(stderr, "brk2lnch: no window can be opened: %s\n", error.c_str());
        return 1;
    }
    int code = launcher_main(argc, argv);
    // Only the main loop returns, after a quit: nothing is left to read.
    host->close_at_once();
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    auto kind = window::choose_host(std::getenv("BRK2LNCH_HOST"), window::has_terminal(), window::has_display());
    if (kind == window::HostKind::Window) return run_in_window(argc, argv);
    // First, so that the terminal is put back after the launcher's own exit
    // handler has drawn its last screen.
    terminal::install_terminal_host();
    return launcher_main(argc, argv);
}
