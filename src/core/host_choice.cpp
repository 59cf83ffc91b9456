// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/host_choice.h"

#include <cstring>

// A matching name wins even when unusable; an unknown one falls back to the first usable. Offers
// must not be empty.
const HostOffer& choose_host(std::span<const HostOffer> offers, const char* asked) {
    if (asked != nullptr)
        for (const HostOffer& offer : offers)
            if (std::strcmp(asked, offer.name) == 0) return offer;
    for (const HostOffer& offer : offers)
        if (offer.usable) return offer;
    return offers.front();
}
