// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/host_choice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

const HostOffer& choose_host(std::span<const HostOffer> offers, const char* asked) {
    if (asked != nullptr)
        for (const HostOffer& offer : offers)
            if (std::strcmp(asked, offer.name) == 0) return offer;
    for (const HostOffer& offer : offers)
        if (offer.usable) return offer;
    return offers.front();
}

bool has_terminal() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool has_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}
