// Pacing of keys and mouse buttons for the polling launcher.
#include "hosts/terminal/input_queue.h"

namespace terminal {

void InputQueue::add_key(const InputEvent& key, bool reports_releases) {
    if (key.kind != InputEvent::Kind::Key || key.key == pc::PcKey::None) return;
    PcInput input;
    input.key = key.key;
    input.modifiers = key.modifiers;
    input.kind = key.action == KeyAction::Release ? PcInput::Kind::Release : PcInput::Kind::Press;
    input.paced = !reports_releases;
    if (!reports_releases && input.kind == PcInput::Kind::Release) return;
    // The PC keyboard repeats only the key pressed last: Shift pressed while
    // Up is held ends Up's repeats.
    if (key.action == KeyAction::Press) last_pressed_ = key.key;
    if (key.action == KeyAction::Repeat && key.key != last_pressed_) return;
    queue_.push_back(input);
    if (!reports_releases) {
        input.kind = PcInput::Kind::Release;
        queue_.push_back(input);
    }
}

void InputQueue::add_mouse(const InputEvent& mouse, int left, int top) {
    if (mouse.kind != InputEvent::Kind::Mouse) return;
    uint16_t bit = mouse.button >= 0 ? static_cast<uint16_t>(1u << mouse.button) : 0;
    switch (mouse.mouse) {
    case MouseAction::Press: buttons_ |= bit; break;
    case MouseAction::Release: buttons_ = bit ? static_cast<uint16_t>(buttons_ & ~bit) : 0; break;
    case MouseAction::Motion: break;
    case MouseAction::WheelUp: case MouseAction::WheelDown: return;  // the PC's mouse has no wheel
    }
    PcInput input;
    input.kind = PcInput::Kind::Mouse;
    input.x = static_cast<int16_t>((mouse.column - left) * 8);
    input.y = static_cast<int16_t>((mouse.row - top) * 8);
    input.buttons = buttons_;
    queue_.push_back(input);
}

bool InputQueue::ready(bool end_of_pass) const {
    return !queue_.empty() && (end_of_pass || !queue_.front().paced);
}

std::vector<PcInput> InputQueue::next_step(bool end_of_pass) {
    std::vector<PcInput> step;
    bool paced_sent = false;
    while (!queue_.empty()) {
        PcInput input = queue_.front();
        // Made-up input waits for the end of a pass, and one pass ends only
        // one key: a release and the next press may share it.
        if (input.paced && (!end_of_pass || (paced_sent && input.kind == PcInput::Kind::Release))) break;
        paced_sent = paced_sent || input.paced;
        queue_.pop_front();
        step.push_back(input);
        if (input.kind == PcInput::Kind::Press) break;
        if (input.kind == PcInput::Kind::Mouse && input.buttons != delivered_buttons_) {
            delivered_buttons_ = input.buttons;
            break;
        }
    }
    return step;
}

void InputQueue::clear() {
    queue_.clear();
    buttons_ = delivered_buttons_ = 0;
}

}  // namespace terminal
