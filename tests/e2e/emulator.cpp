// SPDX-License-Identifier: GPL-2.0-or-later
#include "e2e/emulator.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>

namespace e2e {
namespace {

// Feeds a program's output to libvterm and, byte by byte, to a scanner that picks out control
// sequences. feed keeps the two in step: when the scanner completes a sequence, libvterm gets the
// bytes up to its end, and only then is the sequence acted on. The finish and answer methods
// record modes or add to answers_, which feed hands back as the terminal's reply. cell, cursor and
// modes read the resulting state, turning libvterm's row-first positions from 0 into column-first
// ones from 1.
constexpr uint32_t VGA_RGB[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// ANSI colour index -> VGA colour number (ANSI 1 is red, VGA 1 is blue).
constexpr int ANSI_TO_VGA[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Splits 0xRRGGBB into its bytes: 0xAA5500 gives red 170, green 85, blue 0.
VTermColor rgb_colour(uint32_t rgb) {
    VTermColor colour;
    vterm_color_rgb(&colour, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return colour;
}

// Puts 6 bits in each continuation byte and the rest in the lead byte: U+221E (∞) becomes E2 88
// 9E.
void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Numbers of a CSI parameter string, after its leader: "1;2:3" -> 1 2 3;
// a missing number is -1.
std::vector<int> csi_numbers(std::string_view params) {
    std::vector<int> numbers;
    int value = -1;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';' || c == ':') {
            numbers.push_back(value);
            value = -1;
        }
    }
    // The last number has no separator after it. This push also means the result is never empty,
    // so callers may read n[0] for an empty string, where it is -1.
    numbers.push_back(value);
    return numbers;
}

// Takes the colour by value because the conversion to RGB overwrites it; the default flags and the
// palette index must therefore be read first.
Colour colour_of(const VTermScreen* screen, VTermColor vt) {
    Colour c;
    c.is_default = VTERM_COLOR_IS_DEFAULT_FG(&vt) || VTERM_COLOR_IS_DEFAULT_BG(&vt);
    c.index = VTERM_COLOR_IS_INDEXED(&vt) ? vt.indexed.idx : -1;
    vterm_screen_convert_color_to_rgb(screen, &vt);
    c.red = vt.rgb.red;
    c.green = vt.rgb.green;
    c.blue = vt.rgb.blue;
    return c;
}

}  // namespace

// The 256-colour entry nearest each VGA colour, as a launcher sends it where
// the terminal has 256 colours.
constexpr int PALETTE_256_OF_VGA[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// Finds the VGA number by palette entry for indexes from 16 up, and by exact RGB otherwise, which
// works for the first 16 because the constructor loads them with VGA colours. Index 124 gives 4,
// as does RGB 0xAA0000; a colour in neither table gives -1.
int Colour::vga() const {
    for (int v = 0; v < 16; ++v) {
        if (index >= 16 ? PALETTE_256_OF_VGA[v] == index : VGA_RGB[v] == rgb()) return v;
    }
    return -1;
}

// A friend of Emulator, so that a plain function libvterm can call may set its private fields;
// `user` is the Emulator given at registration.
struct EmulatorCallbacks {
    static int set_property(VTermProp property, VTermValue* value, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (property == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
        if (property == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = value->boolean;
        if (property == VTERM_PROP_MOUSE) self->mouse_property_ = value->number;
        return 1;
    }
};

Emulator::Emulator(int columns, int rows, const Replies& replies) : replies_(replies) {
    vterm_ = vterm_new(rows, columns);
    vterm_set_utf8(vterm_, replies.shows_utf8 ? 1 : 0);
    // Queries are answered by finish_csi as the chosen terminal would, not by libvterm.
    vterm_output_set_callback(
        vterm_, [](const char*, size_t, void*) {}, nullptr);
    screen_ = vterm_obtain_screen(vterm_);
    state_ = vterm_obtain_state(vterm_);
    // Static because libvterm keeps the pointer, not a copy. The one entry set is the property
    // callback; the others stay null.
    static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, &EmulatorCallbacks::set_property,
                                                   nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    VTermColor foreground = rgb_colour(VGA_RGB[7]);
    VTermColor background = rgb_colour(VGA_RGB[0]);
    vterm_state_set_default_colors(state_, &foreground, &background);
    for (int i = 0; i < 16; ++i) {
        // libvterm numbers its palette in ANSI order: entry 1 takes VGA colour 4, 0xAA0000, so
        // that red stays red.
        VTermColor colour = rgb_colour(VGA_RGB[ANSI_TO_VGA[i]]);
        vterm_state_set_palette_color(state_, i, &colour);
    }
    vterm_screen_reset(screen_, 1);  // after the colours, so that the pen takes them
}

// Frees the screen and the state too, which belong to the VTerm.
Emulator::~Emulator() { vterm_free(vterm_); }

// The scanner's state outlives the call, so a sequence split between two reads is still
// recognised. `fed` counts the bytes libvterm already has, so each byte reaches it once, and the
// swap empties answers_ so that no reply is returned twice.
std::string Emulator::feed(const char* bytes, size_t count) {
    size_t fed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (scan_byte(bytes[i])) {
            // A sequence ended: let libvterm catch up first, so that an
            // answer (a cursor position) sees the screen as it is now.
            vterm_input_write(vterm_, bytes + fed, i + 1 - fed);
            fed = i + 1;
            finish_sequence(bytes[i]);
        }
    }
    vterm_input_write(vterm_, bytes + fed, count - fed);
    std::string answers;
    answers.swap(answers_);
    return answers;
}

void Emulator::resize(int columns, int rows) { vterm_set_size(vterm_, rows, columns); }

// Returns true when `byte` ends a sequence the scanner keeps.
bool Emulator::scan_byte(char byte) {
    auto c = static_cast<unsigned char>(byte);
    switch (scan_) {
    case Scan::ground:
        if (c == 0x1B) scan_ = Scan::escape;
        return false;
    case Scan::escape:
        // Cleared here rather than at the end of a sequence, since the finish methods still need
        // the text after scan_byte returns true.
        sequence_.clear();
        if (c == '[') {
            scan_ = Scan::csi;
        } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
            scan_ = Scan::string;
            string_kind_ = static_cast<char>(c);
        } else {
            // A second ESC starts over; another byte here ends a short escape that the scanner
            // ignores.
            scan_ = c == 0x1B ? Scan::escape : Scan::ground;
        }
        return false;
    case Scan::csi:
        // Parameter and intermediate bytes are collected; the final byte is not stored but passed
        // on to finish_sequence.
        if (c >= 0x20 && c <= 0x3F) {
            sequence_ += static_cast<char>(c);
        } else if (c >= 0x40 && c <= 0x7E) {
            scan_ = Scan::ground;
            return true;
        } else if (c == 0x1B) {
            scan_ = Scan::escape;
        }
        return false;
    case Scan::string:
        if (c == 0x07) {
            scan_ = Scan::ground;
            return true;
        }
        if (c == 0x1B) {
            // An ESC may begin the two-byte terminator ESC \, so the next byte decides.
            scan_ = Scan::string_escape;
        } else if (sequence_.size() < 4096) {
            // Bytes past 4096 are dropped, but the end of the string is still looked for, so a
            // long payload cannot grow the buffer without limit.
            sequence_ += static_cast<char>(c);
        }
        return false;
    case Scan::string_escape:
        if (c == '\\') {
            scan_ = Scan::ground;
            return true;
        }
        scan_ = Scan::escape;
        // The ESC did not close the string but opened a new sequence: the string is abandoned and
        // this byte is read again as the one after ESC.
        return scan_byte(byte);
    }
    return false;
}

void Emulator::finish_sequence(char final_byte) {
    if (final_byte == '\\' || final_byte == 0x07) {
        finish_string();
    } else {
        finish_csi(final_byte);
    }
}

void Emulator::finish_csi(char final_byte) {
    // The private marker, if any, is taken off before the numbers are parsed: "?1000;1006" gives
    // leader '?' and 1000, 1006.
    char leader = !sequence_.empty() && std::strchr("<=>?", sequence_[0]) ? sequence_[0] : 0;
    std::vector<int> n = csi_numbers(leader ? std::string_view(sequence_).substr(1) : sequence_);
    if (leader == '?' && (final_byte == 'h' || final_byte == 'l')) {
        for (int mode : n) {
            if (mode >= 0) private_modes_[mode] = final_byte == 'h';
        }
    } else if (final_byte == 'u' && leader) {
        kitty_keyboard(leader, n);
    } else if (final_byte == 'c' && (leader == 0 || leader == '>') && n[0] <= 0) {
        int& left = replies_.device_attributes_answers;
        bool answers = replies_.device_attributes && left != 0;
        if (answers && left > 0) --left;
        if (answers) answers_ += leader ? "\x1b[>1;10;0c" : replies_.primary_attributes;
    } else if (final_byte == 'p' && leader == '?' && sequence_.back() == '$' && replies_.mode_reports) {
        // DECRQM: the mouse modes are known and off; others unknown.
        bool known = n[0] == 1000 || n[0] == 1002 || n[0] == 1003 || n[0] == 1006;
        answers_ += "\x1b[?" + std::to_string(n[0]) + (known ? ";2$y" : ";0$y");
    } else if (final_byte == 'n' && leader == 0 && n[0] == 6 && replies_.cursor_position) {
        VTermPos position;
        vterm_state_get_cursorpos(state_, &position);
        answers_ += "\x1b[" + std::to_string(position.row + 1) + ";" + std::to_string(position.col + 1) + "R";
    }
}

// Keeps the stack of keyboard flags: '>' pushes, '<' pops at least one entry and stops at an empty
// stack, '=' changes the current flags, '?' asks for them. Pushes, pops and changes are recorded
// even if the terminal does not answer the query, so that tests can see what a program left
// behind.
void Emulator::kitty_keyboard(char leader, const std::vector<int>& n) {
    if (leader == '>') {
        kitty_flags_.push_back(std::max(n[0], 0));
    } else if (leader == '<') {
        for (int i = std::max(n[0], 1); i > 0 && !kitty_flags_.empty(); --i) kitty_flags_.pop_back();
    } else if (leader == '=') {
        int flags = std::max(n[0], 0);
        int mode = n.size() > 1 && n[1] > 0 ? n[1] : 1;
        // With nothing pushed, the base flags are the current ones.
        int& current = kitty_flags_.empty() ? kitty_base_flags_ : kitty_flags_.back();
        // Mode 1 replaces, 2 adds bits, and others remove them: from flags 1, "=4;2" gives 5, and
        // then "=1;3" gives 4.
        current = mode == 1 ? flags : mode == 2 ? (current | flags) : (current & ~flags);
    } else if (leader == '?' && replies_.kitty_keyboard) {
        answers_ += "\x1b[?" + std::to_string(kitty_flags_.empty() ? kitty_base_flags_ : kitty_flags_.back()) + "u";
    }
}

// DECRQSS for SGR, answered with the pen's background as libvterm holds it.
void Emulator::answer_sgr_status() {
    VTermValue value;
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value);
    // Palette entry 4 is reported as "0;48:5:4m". A default background adds nothing after the "0",
    // and a direct colour has an empty colour space field before its red.
    VTermColor& c = value.color;
    std::string sgr = "0";
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        sgr += ";48:5:" + std::to_string(c.indexed.idx);
    } else if (!VTERM_COLOR_IS_DEFAULT_BG(&c)) {
        sgr += ";48:2::" + std::to_string(c.rgb.red) + ":" + std::to_string(c.rgb.green) + ":" +
               std::to_string(c.rgb.blue);
    }
    answers_ += "\x1bP1$r" + sgr + "m\x1b\\";
}

// XTGETTCAP: "colors" as told, every other name unknown, as xterm answers
// (each name its own string).
void Emulator::answer_termcap() {
    // The value travels as hex digits of its characters: "256" is sent as 323536.
    auto hex = [](const std::string& text) {
        static const char* const DIGITS = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) out += std::string{DIGITS[c >> 4], DIGITS[c & 15]};
        return out;
    };
    // Drops the "+q" and adds a ';' so that the loop finds the last name like the others.
    std::string names = sequence_.substr(2) + ";";
    for (size_t at = 0, end; (end = names.find(';', at)) != std::string::npos; at = end + 1) {
        std::string name = names.substr(at, end - at);
        bool colours = name == "636f6c6f7273" || name == "636F6C6F7273";
        answers_ +=
            colours ? "\x1bP1+r" + name + "=" + hex(replies_.termcap_colours) + "\x1b\\" : "\x1bP0+r" + name + "\x1b\\";
    }
}

void Emulator::finish_string() {
    if (string_kind_ == 'P' && replies_.sgr_status && sequence_ == "$qm") return answer_sgr_status();
    if (string_kind_ == 'P' && !replies_.termcap_colours.empty() && sequence_.rfind("+q", 0) == 0)
        return answer_termcap();
    if (string_kind_ != '_' || !replies_.kitty_graphics || sequence_.empty() || sequence_[0] != 'G') return;
    // The control keys lie between the 'G' and the first ';'. For "Gi=31,a=q;AAAA" they are
    // "i=31,a=q", and the answer carries id 31. Only queries (a=q) are answered; without an "i="
    // the id is 0.
    std::string control = sequence_.substr(1, sequence_.find(';') - 1);
    if (control.find("a=q") == std::string::npos) return;
    std::string id = "0";
    size_t at = control.find("i=");
    if (at != std::string::npos) id = control.substr(at + 2, control.find(',', at) - at - 2);
    answers_ += "\x1b_Gi=" + id + ";OK\x1b\\";
}

bool Emulator::pen_is_default() const {
    VTermValue value;
    vterm_state_get_penattr(state_, VTERM_ATTR_FOREGROUND, &value);
    bool default_foreground = VTERM_COLOR_IS_DEFAULT_FG(&value.color);
    vterm_state_get_penattr(state_, VTERM_ATTR_BACKGROUND, &value);
    bool default_background = VTERM_COLOR_IS_DEFAULT_BG(&value.color);
    bool plain = true;
    for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_REVERSE, VTERM_ATTR_BLINK, VTERM_ATTR_ITALIC}) {
        vterm_state_get_penattr(state_, attr, &value);
        plain = plain && !value.boolean;
    }
    // Underline is a number in libvterm, for its styles, where the attributes above are booleans.
    vterm_state_get_penattr(state_, VTERM_ATTR_UNDERLINE, &value);
    return default_foreground && default_background && plain && value.number == 0;
}

Cell Emulator::cell(int column, int row) const {
    Cell cell;
    cell.text = " ";
    VTermScreenCell vt{};
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &vt)) return cell;
    // A cell never written to has 0 as its first character and keeps the space. The right half of
    // a wide character holds 0xFFFFFFFF instead, so its text is empty.
    if (vt.chars[0] != 0) cell.text.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vt.chars[i] != 0 && vt.chars[i] != 0xFFFFFFFFu; ++i) {
        append_utf8(cell.text, vt.chars[i]);
    }
    cell.foreground = colour_of(screen_, vt.fg);
    cell.background = colour_of(screen_, vt.bg);
    cell.bold = vt.attrs.bold;
    cell.reverse = vt.attrs.reverse;
    return cell;
}

Position Emulator::cursor() const {
    VTermPos position;
    vterm_state_get_cursorpos(state_, &position);
    return Position{position.col + 1, position.row + 1};
}

Modes Emulator::modes() const {
    Modes m;
    m.cursor_visible = cursor_visible_;
    m.alternate_screen = alternate_screen_;
    // Translates libvterm's mouse property into the number of the private mode that a program sets
    // for it.
    switch (mouse_property_) {
    case VTERM_PROP_MOUSE_CLICK: m.mouse_reporting = 1000; break;
    case VTERM_PROP_MOUSE_DRAG: m.mouse_reporting = 1002; break;
    case VTERM_PROP_MOUSE_MOVE: m.mouse_reporting = 1003; break;
    default: m.mouse_reporting = 0;
    }
    // Looked up in the scanner's own record; a mode the program never mentioned counts as off.
    auto sgr = private_modes_.find(1006);
    m.sgr_mouse = sgr != private_modes_.end() && sgr->second;
    m.pen_is_default = pen_is_default();
    m.kitty_keyboard_flags = kitty_flags_;
    m.private_modes = private_modes_;
    return m;
}

}  // namespace e2e
