// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/headless_host.h"

#include "pc/code_page_437.h"
#include "pc/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace headless {

// Replays scripted keyboard and mouse input into the PC layer on a virtual clock and captures the
// screen as text. The builder methods append events to one list, which the host copies at
// construction and walks front to back with a single index. Only idle moves the clock; it then
// hands due input to the global PC state and stores dumps by name. The list is not sorted, so an
// event with a later time holds up everything behind it.
Script& Script::add(Event event) {
    events_.push_back(std::move(event));
    return *this;
}

Script& Script::press(uint64_t at_ms, pc::PcKey key, pc::Modifiers modifiers) {
    Event e;
    e.kind = Event::Kind::Press;
    e.at_ms = at_ms;
    e.key = key;
    e.modifiers = modifiers;
    return add(e);
}

Script& Script::release(uint64_t at_ms, pc::PcKey key) {
    Event e;
    e.kind = Event::Kind::Release;
    e.at_ms = at_ms;
    e.key = key;
    return add(e);
}

Script& Script::tap(uint64_t at_ms, pc::PcKey key, pc::Modifiers modifiers) {
    press(at_ms, key, modifiers);
    release(at_ms, key);
    // Press and release share one time, so without this flag a single idle call would deliver both
    // and a polling loop could miss the key.
    events_.back().after_a_pass = true;
    return *this;
}

Script& Script::type(uint64_t at_ms, std::string_view text) {
    bool first = true;
    for (char c : text) {
        pc::PcKey key;
        pc::Modifiers modifiers;
        // A character that maps to no key is dropped, and the rest of the text still goes in.
        if (!pc::key_for_character(static_cast<unsigned char>(c), key, modifiers)) continue;
        tap(at_ms, key, modifiers);
        // The tap has just added two events, so size - 2 is its press. "ab" becomes four events
        // with the last three flagged, spread over four idle calls.
        if (!first) events_[events_.size() - 2].after_a_pass = true;
        first = false;
    }
    return *this;
}

Script& Script::mouse(uint64_t at_ms, int column, int row, uint16_t buttons) {
    Event e;
    e.kind = Event::Kind::Mouse;
    e.at_ms = at_ms;
    // Cells count from 1 and span 8 units each way: column 80 gives x = 632.
    e.x = static_cast<int16_t>((column - 1) * 8);
    e.y = static_cast<int16_t>((row - 1) * 8);
    e.buttons = buttons;
    return add(e);
}

Script& Script::click(uint64_t at_ms, int column, int row) {
    mouse(at_ms, column, row, 1);
    mouse(at_ms, column, row, 0);
    events_.back().after_a_pass = true;
    return *this;
}

Script& Script::dump(uint64_t at_ms, std::string name) {
    Event e;
    e.kind = Event::Kind::Dump;
    e.at_ms = at_ms;
    e.name = std::move(name);
    return add(e);
}

std::string ScreenDump::row(int r) const {
    size_t start = 0;
    // Glyphs differ in UTF-8 length, so a row's start has to be found by skipping r - 1 newlines.
    for (int i = 1; i < r; ++i) start = characters.find('\n', start) + 1;
    return characters.substr(start, characters.find('\n', start) - start);
}

std::string ScreenDump::side_by_side() const {
    std::string out;
    // Each grid needs its own offset, because a row of glyphs can take more bytes than a row of
    // hex digits.
    size_t c = 0, f = 0, b = 0;
    for (int r = 0; r < pc::TEXT_ROWS; ++r) {
        size_t ce = characters.find('\n', c), fe = foreground.find('\n', f), be = background.find('\n', b);
        char number[8];
        std::snprintf(number, sizeof number, "%2d|", r + 1);
        out += number;
        out += characters.substr(c, ce - c) + "|" + foreground.substr(f, fe - f) + "|" + background.substr(b, be - b) +
               "\n";
        c = ce + 1, f = fe + 1, b = be + 1;
    }
    return out;
}

ScreenDump take_dump(uint64_t at_ms) {
    const pc::Display& d = pc::display();
    ScreenDump dump;
    static const char HEX[] = "0123456789ABCDEF";
    for (const auto& row : d.text) {
        for (const pc::Cell& cell : row) {
            dump.characters += pc::cp437_to_utf8(cell.character);
            // The low four bits are the foreground, the high four the background: 0x1F gives F and
            // 1.
            dump.foreground += HEX[cell.attribute & 0x0F];
            dump.background += HEX[(cell.attribute >> 4) & 0x0F];
        }
        dump.characters += '\n';
        dump.foreground += '\n';
        dump.background += '\n';
    }
    dump.cursor_column = d.cursor_column + 1;
    dump.cursor_row = d.cursor_row + 1;
    dump.cursor_shape = d.cursor_shape;
    dump.pointer_visible = pc::mouse_pointer_visible();
    dump.at_ms = at_ms;
    return dump;
}

HeadlessHost::HeadlessHost(Script script, Options options) : events_(script.events()), options_(options) {
    pc::mouse_driver().installed = options_.mouse_installed;
}

bool HeadlessHost::due(const Event& event) const {
    if (event.at_ms > now_) return false;
    return !event.after_a_pass || last_delivery_call_ < idle_calls;
}

void HeadlessHost::deliver(const Event& event) {
    switch (event.kind) {
    case Event::Kind::Press: pc::press_key(event.key, event.modifiers); break;
    case Event::Kind::Release: pc::release_key(event.key); break;
    case Event::Kind::Mouse: pc::mouse_input(event.x, event.y, event.buttons); break;
    // A repeated name replaces the earlier dump.
    case Event::Kind::Dump: dumps[event.name] = take_dump(now_); break;
    }
}

// Time jumps to the next scripted event or to the wake-up moment, whichever
// comes first; then every event that is due is delivered, except that an
// event marked after_a_pass waits for a later idle call than its predecessor.
void HeadlessHost::idle(uint64_t wake_at_ms, bool) {
    ++idle_calls;
    uint64_t next = wake_at_ms;
    // With now_ at 10, a wake-up at 100 and an event at 40, the clock goes to 40. An event already
    // past, or waiting for a pass, leaves it at now_.
    if (next_ < events_.size()) next = std::min(next, std::max(events_[next_].at_ms, now_));
    now_ = std::max(now_, next);
    while (next_ < events_.size() && due(events_[next_])) {
        const Event& event = events_[next_++];
        deliver(event);
        // A dump does not count as a delivery, so a flagged event behind it still waits only on
        // the last input.
        if (event.kind != Event::Kind::Dump) last_delivery_call_ = idle_calls;
    }
    uint64_t last_event = events_.empty() ? 0 : events_.back().at_ms;
    if (next_ == events_.size() && now_ > last_event + options_.grace_ms) {
        // _Exit runs no destructors or atexit handlers, so this callback is the last chance to
        // save dumps.
        if (on_script_spent != nullptr) on_script_spent();
        std::fprintf(stderr, "headless host: script spent at %llu ms\n", static_cast<unsigned long long>(now_));
        std::_Exit(EXIT_SCRIPT_SPENT);
    }
}

void HeadlessHost::before_program(const std::string& path, const std::vector<std::string>& arguments) {
    program_starts.push_back({path, arguments, now_});
}

}  // namespace headless
