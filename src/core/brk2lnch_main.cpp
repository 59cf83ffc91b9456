// The shipped launcher: on the terminal host, or in a window of its own. The
// one file that names hosts; each is one line of `offers`. The window is a
// module (host_module.h), loaded only when it is chosen.
#include "core/host_choice.h"
#include "core/host_module.h"
#include "core/launcher.h"
#include "hosts/terminal/terminal_host.h"
#include "pc/host.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool install_terminal(std::string& /*error*/) {
    terminal::install_terminal_host();
    return true;
}

bool install_window(std::string& error) {
    if (install_host_module("window", error)) return true;
    error = "no window can be opened: " + error;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // In order of preference when BRK2LNCH_HOST does not choose.
    const HostOffer offers[] = {
        {"terminal", has_terminal(), install_terminal},
        {"window", has_display(), install_window},
    };
    // First, so that the host's finish (the terminal put back, the window
    // closed) runs after the launcher's own exit handler has drawn its last
    // screen.
    std::string error;
    if (!choose_host(offers, std::getenv("BRK2LNCH_HOST")).install(error)) {
        std::fprintf(stderr, "brk2lnch: %s\n", error.c_str());
        return 1;
    }
    int code = launcher_main(argc, argv);
    // Only the main loop returns, after a quit: nothing is left to read.
    pc::host().main_returned();
    return code;
}
