// SPDX-License-Identifier: GPL-2.0-or-later
// The queries sent once at start-up and what the terminal answered: UTF-8,
// kitty keyboard and graphics, sixels, mouse reporting, a 24-bit pen, and how
// long an answer takes. Pure: the host sends its bytes and hands it the answers.
#pragma once

#include "hosts/terminal/capabilities.h"
#include "hosts/terminal/input_decoder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

class Probe {
public:
    // The queries, ended by the device attributes query that every terminal
    // answers.
    std::string queries(const Capabilities& caps) const;
    // They went out at now_ms: answers from now on are the probe's.
    void sent(uint64_t now_ms);
    // An answer that came while probing.
    void take(const InputEvent& event, uint64_t now_ms);
    // The device attributes came: every answer there is came before them.
    bool answered() const { return answered_attributes_; }
    bool probing() const { return probing_; }
    // The window is over: answers that come later are not the probe's.
    void stop() { probing_ = false; }

    // What the answers add to the capabilities.
    void complete(Capabilities& caps) const;
    // What the terminal said of mouse reporting, if it said anything.
    std::optional<bool> mouse_answer() const { return mouse_answer_; }
    // From the queries to the device attributes' answer (0: none came in time).
    uint64_t round_trip_ms() const { return round_trip_ms_; }

private:
    bool probing_ = false;
    uint64_t sent_ms_ = 0;
    uint64_t round_trip_ms_ = 0;
    bool answered_attributes_ = false;
    bool kitty_keyboard_ = false;
    bool kitty_images_ = false;
    bool sixel_ = false;
    bool keeps_true_colour_ = false;
    std::optional<bool> mouse_answer_;
    std::optional<bool> shows_utf8_;
    ColourMode answered_colours_ = ColourMode::Ansi16;
};

}  // namespace terminal
