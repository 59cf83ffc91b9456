// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/program_text.h"

#include "pc/code_page_437.h"
#include "pc/pc.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace window {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t UNKNOWN = '?';

// ANSI numbers its colours red first, the VGA blue first.
constexpr uint8_t VGA_OF_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The console device acts on these instead of showing their glyphs.
bool console_control(uint8_t byte) { return byte == 7 || byte == 8 || byte == 9 || byte == 10 || byte == 13; }

// Code page 437 by Unicode character, sorted for a binary search.
const std::array<std::pair<char32_t, uint8_t>, 256>& glyph_bytes() {
    static const auto table = [] {
        std::array<std::pair<char32_t, uint8_t>, 256> bytes;
        for (int byte = 0; byte < 256; ++byte)
            bytes[byte] = {pc::cp437_glyph(static_cast<uint8_t>(byte)), static_cast<uint8_t>(byte)};
        std::sort(bytes.begin(), bytes.end());
        return bytes;
    }();
    return table;
}

uint8_t glyph_byte(char32_t character) {
    const auto& table = glyph_bytes();
    auto found = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{character, 0});
    if (found == table.end() || found->first != character || console_control(found->second)) return UNKNOWN;
    return found->second;
}

// The length of the UTF-8 sequence at `at` and its character; 0 when the
// bytes there are no valid sequence.
size_t utf8_sequence(std::string_view text, size_t at, char32_t& character) {
    uint8_t lead = static_cast<uint8_t>(text[at]);
    size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    character = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        uint8_t next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        character = character << 6 | (next & 0x3F);
    }
    constexpr char32_t SHORTEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = character >= SHORTEST[length] && character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
    return valid ? length : 0;
}

class Colours {
public:
    uint8_t attribute() const { return static_cast<uint8_t>(background_ << 4 | foreground_ | (bright_ ? 8 : 0)); }

    void select(int number) {
        if (number == 0) *this = Colours{};
        if (number == 1) bright_ = true;
        if (number == 22) bright_ = false;
        if (number >= 30 && number <= 37) foreground_ = VGA_OF_ANSI[number - 30];
        if (number >= 90 && number <= 97) foreground_ = VGA_OF_ANSI[number - 90] | 8;
        if (number == 39) foreground_ = pc::DEFAULT_ATTRIBUTE & 0x0F;
        if (number >= 40 && number <= 47) background_ = VGA_OF_ANSI[number - 40];
        if (number >= 100 && number <= 107) background_ = VGA_OF_ANSI[number - 100];
        if (number == 49) background_ = 0;
    }

private:
    uint8_t foreground_ = pc::DEFAULT_ATTRIBUTE & 0x0F;
    uint8_t background_ = 0;
    bool bright_ = false;
};

// A control sequence (ESC [ parameters, intermediates, a final byte) from
// `at`, just after its "[": its end, SGR's colours taken. Unfinished, it
// runs to the end of the output.
size_t control_sequence(std::string_view text, size_t at, Colours& colours) {
    size_t end = at;
    while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
    if (end == text.size()) return end;
    std::string_view parameters = text.substr(at, end - at);
    if (text[end] != 'm' || parameters.find_first_not_of("0123456789;") != std::string_view::npos) return end + 1;
    int number = 0;
    for (char c : std::string(parameters) + ";") {
        if (c != ';') {
            number = std::min(number * 10 + (c - '0'), 1000);
            continue;
        }
        colours.select(number);
        number = 0;
    }
    return end + 1;
}

// An operating system command or other string (ESC ] ... BEL or ESC \).
size_t string_sequence(std::string_view text, size_t at) {
    for (size_t end = at; end < text.size(); ++end) {
        if (text[end] == '\a') return end + 1;
        if (text[end] == ESC && end + 1 < text.size() && text[end + 1] == '\\') return end + 2;
    }
    return text.size();
}

// The escape sequence at `at` (an ESC): where it ends.
size_t escape_sequence(std::string_view text, size_t at, Colours& colours) {
    if (at + 1 >= text.size()) return text.size();
    char kind = text[at + 1];
    if (kind == '[') return control_sequence(text, at + 2, colours);
    if (kind == ']' || kind == 'P' || kind == '_' || kind == '^') return string_sequence(text, at + 2);
    // ESC, intermediates (0x20-0x2F), a final byte.
    size_t end = at + 1;
    while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x2F) ++end;
    return std::min(end + 1, text.size());
}

}  // namespace

std::vector<ScreenByte> screen_text_of(std::string_view output) {
    std::vector<ScreenByte> shown;
    Colours colours;
    for (size_t at = 0; at < output.size();) {
        uint8_t byte = static_cast<uint8_t>(output[at]);
        if (byte == ESC) {
            at = escape_sequence(output, at, colours);
            continue;
        }
        if (byte < 0x80) {
            shown.push_back({byte, colours.attribute()});
            ++at;
            continue;
        }
        char32_t character = 0;
        size_t length = utf8_sequence(output, at, character);
        shown.push_back({length == 0 ? UNKNOWN : glyph_byte(character), colours.attribute()});
        at += length == 0 ? 1 : length;
    }
    return shown;
}

}  // namespace window
