/*
 * Picks between the terminal and the window from an explicit request or, without a recognised one,
 * from two probes whose results the caller passes in, so that the choice itself touches neither
 * the environment nor a device.
 */
#include "hosts/window/host_choice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace window {

HostKind choose_host(const char* asked, bool has_terminal, bool has_display) {
    if (asked != nullptr && std::strcmp(asked, "terminal") == 0) return HostKind::Terminal;
    if (asked != nullptr && std::strcmp(asked, "window") == 0) return HostKind::Window;
    return !has_terminal && has_display ? HostKind::Window : HostKind::Terminal;
}

bool has_terminal() {
    // O_NOCTTY keeps the probe from acquiring a controlling terminal.
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool has_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset.
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace window
