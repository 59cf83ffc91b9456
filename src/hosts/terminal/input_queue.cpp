// SPDX-License-Identifier: GPL-2.0-or-later
// Pacing of keys and mouse buttons for the polling launcher.
#include "hosts/terminal/input_queue.h"

#include "pc/host.h"
#include "pc/pc.h"

#include <algorithm>

namespace terminal {

namespace {

size_t bit(pc::PcKey key) { return static_cast<size_t>(key); }

bool is_press(const InputEvent& event) {
    return event.kind == InputEvent::Kind::Key && event.key != pc::PcKey::None && event.action != KeyAction::Release;
}

PcInput key_input(const InputEvent& key, PcInput::Kind kind, bool paced) {
    PcInput input;
    input.kind = kind;
    input.key = key.key;
    input.modifiers = key.modifiers;
    input.paced = paced;
    return input;
}

}  // namespace

void InputQueue::add_read(const std::vector<InputEvent>& events, uint64_t now_ms, bool reports_releases, int left,
                          int top, bool during_wait) {
    bool repeat = !reports_releases && is_repeat(events, now_ms);
    size_t presses = static_cast<size_t>(std::count_if(events.begin(), events.end(), is_press));
    // Reads close on each other's heels are keys sent at once, whatever
    // the launcher was doing when the later ones came: they count one by one.
    if (presses > 0) {
        bool sent_at_once = last_press_read_ms_ && now_ms - *last_press_read_ms_ < MIN_REPEAT_INTERVAL_MS;
        during_wait = during_wait && !sent_at_once;
        last_press_read_ms_ = now_ms;
    }
    for (const InputEvent& event : events) {
        if (event.kind == InputEvent::Kind::Mouse) {
            add_mouse(event, left, top);
        } else if (reports_releases) {
            add_key(event, true);
        } else if (is_press(event)) {
            if (repeat) {
                add_repeat(event, now_ms);
            } else {
                add_tap(event, presses == 1, now_ms, during_wait);
            }
        }
    }
}

// Presses of the stream's key alone, soon after its last one. Several in one
// read count as one repeat only while the key is held: a busy machine may
// read two repeats at once, but a paste from rest is typing.
bool InputQueue::is_repeat(const std::vector<InputEvent>& events, uint64_t now_ms) const {
    size_t presses = 0;
    for (const InputEvent& event : events) {
        if (!is_press(event)) continue;
        if (event.key != stream_key_) return false;
        ++presses;
    }
    if (presses == 0 || now_ms - stream_last_ms_ > REPEAT_WINDOW_MS) return false;
    if (held_ && held_->key == stream_key_) return true;
    bool repeat_pace = now_ms - stream_first_ms_ >= static_cast<uint64_t>(stream_presses_) * MIN_REPEAT_INTERVAL_MS;
    return presses == 1 && stream_presses_ + 1 >= STREAM_PRESSES && repeat_pace;
}

// A tap may start a stream, or go on with one too short yet to be a hold.
void InputQueue::add_tap(const InputEvent& key, bool lone, uint64_t now_ms, bool during_wait) {
    if (push_press(key_input(key, PcInput::Kind::Press, !during_wait))) {
        PcInput release = key_input(key, PcInput::Kind::Release, !during_wait);
        release.with_press = during_wait;
        queue_.push_back(release);
    }
    bool goes_on = lone && key.key == stream_key_ && now_ms - stream_last_ms_ <= REPEAT_WINDOW_MS;
    stream_presses_ = goes_on ? stream_presses_ + 1 : lone ? 1 : 0;
    if (!goes_on) stream_first_ms_ = now_ms;
    stream_key_ = lone ? key.key : pc::PcKey::None;
    stream_last_ms_ = now_ms;
}

// The key stays down: the tap's own release, if it still waits, gives way to
// one that follows the stream's end.
void InputQueue::add_repeat(const InputEvent& key, uint64_t now_ms) {
    uint64_t interval = now_ms - stream_last_ms_;
    stream_last_ms_ = now_ms;
    uint64_t release_at = now_ms + std::min(MAX_RELEASE_GAP_MS, 2 * interval + 10);
    if (held_ && held_->key == key.key) {
        held_->release_at_ms = release_at;
        return;
    }
    release_held_if_due(UINT64_MAX);
    auto waiting = std::find_if(queue_.rbegin(), queue_.rend(), [&](const PcInput& input) {
        return input.kind == PcInput::Kind::Release && input.key == key.key;
    });
    if (waiting != queue_.rend()) {
        queue_.erase(std::next(waiting).base());
    } else if (!push_press(key_input(key, PcInput::Kind::Press, true))) {
        return;
    }
    held_ = HeldKey{key.key, key.modifiers, release_at};
}

// Real key events: the PC keyboard repeats only the key pressed last, so
// Shift pressed while Up is held ends Up's repeats; a repeat of a key whose
// press still waits adds nothing.
void InputQueue::add_key(const InputEvent& key, bool reports_releases) {
    if (key.kind != InputEvent::Kind::Key || key.key == pc::PcKey::None) return;
    bool waiting = std::any_of(queue_.begin(), queue_.end(), [&](const PcInput& input) {
        return input.kind == PcInput::Kind::Press && input.key == key.key;
    });
    if (key.action == KeyAction::Release) {
        // The release of a press that found the buffer full goes with it.
        if (waiting || keys_down_.test(bit(key.key)))
            queue_.push_back(key_input(key, PcInput::Kind::Release, !reports_releases));
        return;
    }
    if (key.action == KeyAction::Press) last_pressed_ = key.key;
    if (key.action == KeyAction::Repeat && (key.key != last_pressed_ || waiting)) return;
    push_press(key_input(key, PcInput::Kind::Press, !reports_releases));
}

// A press finds room only while fewer presses wait than the BIOS buffer holds.
bool InputQueue::push_press(PcInput press) {
    auto waiting = std::count_if(queue_.begin(), queue_.end(),
                                 [](const PcInput& input) { return input.kind == PcInput::Kind::Press; });
    if (waiting >= pc::KEYBOARD_BUFFER_SIZE) return false;
    queue_.push_back(press);
    return true;
}

void InputQueue::release_held_if_due(uint64_t now_ms) {
    if (!held_ || now_ms < held_->release_at_ms) return;
    PcInput release;
    release.kind = PcInput::Kind::Release;
    release.key = held_->key;
    release.modifiers = held_->modifiers;
    release.paced = true;
    queue_.push_back(release);
    held_.reset();
}

void InputQueue::add_mouse(const InputEvent& mouse, int left, int top) {
    uint16_t bit = mouse.button >= 0 ? static_cast<uint16_t>(1u << mouse.button) : 0;
    switch (mouse.mouse) {
    case MouseAction::Press: buttons_ |= bit; break;
    case MouseAction::Release: buttons_ = bit ? static_cast<uint16_t>(buttons_ & ~bit) : 0; break;
    case MouseAction::Motion: break;
    case MouseAction::WheelUp:
    case MouseAction::WheelDown: return;  // the PC's mouse has no wheel
    }
    PcInput input;
    input.kind = PcInput::Kind::Mouse;
    // Clamped before narrowing: a report far off the screen must not wrap
    // round onto it.
    input.x = static_cast<int16_t>(std::clamp(mouse.column - left, 0, pc::TEXT_COLUMNS - 1) * 8);
    input.y = static_cast<int16_t>(std::clamp(mouse.row - top, 0, pc::TEXT_ROWS - 1) * 8);
    input.buttons = buttons_;
    queue_.push_back(input);
}

void InputQueue::idle_call(bool end_of_pass) {
    at_pass_end_ = end_of_pass;
    if (end_of_pass && pass_ends_before_release_ > 0) --pass_ends_before_release_;
}

bool InputQueue::release_waits_for_pass(const PcInput& input) const {
    bool lets_go = input.kind == PcInput::Kind::Mouse && (delivered_buttons_ & ~input.buttons) != 0;
    return lets_go && pass_ends_before_release_ > 0;
}

bool InputQueue::ready(bool end_of_pass, uint64_t now_ms) const {
    if (queue_.empty()) return end_of_pass && held_ && now_ms >= held_->release_at_ms;
    if (release_waits_for_pass(queue_.front())) return false;
    return end_of_pass || !queue_.front().paced;
}

std::optional<uint64_t> InputQueue::deadline() const {
    if (!held_) return std::nullopt;
    return held_->release_at_ms;
}

std::vector<PcInput> InputQueue::next_step(bool end_of_pass, uint64_t now_ms) {
    release_held_if_due(now_ms);
    std::vector<PcInput> step;
    bool paced_sent = false;
    while (!queue_.empty()) {
        PcInput input = queue_.front();
        // Made-up input waits for the end of a pass, and one pass ends only
        // one key: a release and the next press may share it.
        if (input.paced && (!end_of_pass || (paced_sent && input.kind == PcInput::Kind::Release))) break;
        if (release_waits_for_pass(input)) break;
        paced_sent = paced_sent || input.paced;
        queue_.pop_front();
        step.push_back(input);
        if (input.kind == PcInput::Kind::Release) keys_down_.reset(bit(input.key));
        if (input.with_press) break;
        if (input.kind == PcInput::Kind::Press) {
            keys_down_.set(bit(input.key));
            if (!queue_.empty() && queue_.front().with_press) continue;
            break;
        }
        if (input.kind == PcInput::Kind::Mouse) {
            last_x_ = input.x;
            last_y_ = input.y;
            if (input.buttons != delivered_buttons_) {
                if ((input.buttons & ~delivered_buttons_) != 0)
                    pass_ends_before_release_ = pc::pass_ends_before_release(at_pass_end_);
                delivered_buttons_ = input.buttons;
                break;
            }
        }
    }
    return step;
}

std::vector<PcInput> InputQueue::let_go() {
    std::vector<PcInput> releases;
    for (size_t key = 0; key < keys_down_.size(); ++key) {
        if (!keys_down_.test(key)) continue;
        PcInput release;
        release.kind = PcInput::Kind::Release;
        release.key = static_cast<pc::PcKey>(key);
        releases.push_back(release);
    }
    if (delivered_buttons_ != 0) {
        PcInput up;
        up.kind = PcInput::Kind::Mouse;
        up.x = last_x_;
        up.y = last_y_;
        releases.push_back(up);
    }
    queue_.clear();
    held_.reset();
    keys_down_.reset();
    buttons_ = delivered_buttons_ = 0;
    stream_key_ = pc::PcKey::None;
    stream_presses_ = 0;
    pass_ends_before_release_ = 0;
    return releases;
}

}  // namespace terminal
