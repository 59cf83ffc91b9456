// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop_entry.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at text[at], or 0 when it is not one.
size_t utf8_length(const std::string& text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(at);
    // Bytes 80 to BF only continue a sequence. C0 and C1 could only start a needlessly long form,
    // and F5 upwards would pass the last code point, so none of these may lead.
    size_t length = lead < 0x80                   ? 1
                    : lead >= 0xC2 && lead < 0xE0 ? 2
                    : lead >= 0xE0 && lead < 0xF0 ? 3
                    : lead >= 0xF0 && lead < 0xF5 ? 4
                                                  : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // The lead's length bits are masked off: two bytes keep 0x1F, three 0x0F, four 0x07. So E2
    // gives 2, and each continuation byte then adds six bits.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    static constexpr uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    // The lead alone cannot rule everything out: E0 80 80 decodes to 0, below 0x800, and ED A0 80
    // to the surrogate D800. Both are refused here.
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
    return length;
}

}  // namespace

std::string desktop_entry_id(const std::string& folder) {
    // FNV-1a: stable across builds and machines, unlike std::hash.
    uint64_t hash = 0xcbf29ce484222325u;
    // The cast matters where char is signed: a byte from 0x80 up would otherwise be sign-extended
    // into the upper hash bits and give another id than on machines with unsigned char.
    for (char c : folder) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("brk2lnch-") + hex;
}

bool fits_desktop_value(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        size_t length = utf8_length(text, at);
        if (length == 0) return false;
        uint8_t c = static_cast<uint8_t>(text[at]);
        // Testing the first byte of a sequence is enough, since a longer one has no byte below
        // 0x80.
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
        at += length;
    }
    return true;
}

std::string desktop_value(const std::string& text) {
    std::string value;
    for (char c : text) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c;
        }
    }
    // A blank at either end would be trimmed by readers as spacing.
    if (!value.empty() && value[0] == ' ') value.replace(0, 1, "\\s");
    // A lone blank is escaped once: the line above has turned it into \s, which ends in s. Two
    // blanks become \s\s.
    if (!value.empty() && value.back() == ' ') value.replace(value.size() - 1, 1, "\\s");
    return value;
}

std::string desktop_entry_text(const std::string& name, const std::string& folder, const std::string& id) {
    // The name and folder go through desktop_value, so a newline in them cannot begin another
    // line. The id goes in as it is; desktop_entry_id builds it from plain letters, digits and
    // hyphens.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=" +
           desktop_value(name) +
           "\n"
           "Comment=Starts the launcher in its game folder\n"
           "Icon=" +
           id +
           "\n"
           "TryExec=brk2lnch\n"
           "Exec=brk2lnch\n"
           "Path=" +
           desktop_value(folder) +
           "\n"
           "Terminal=false\n"
           "Categories=Game;ActionGame;\n";
}

std::vector<uint8_t> letterboxed_icon(const std::vector<uint8_t>& pixels, int width, int height,
                                      const std::array<std::array<uint8_t, 3>, 256>& palette) {
    std::vector<uint8_t> icon(static_cast<size_t>(ENTRY_ICON_SIZE) * ENTRY_ICON_SIZE * 4, 0);
    // A 240 by 70 picture gets left 8 and top 93. Neither side may exceed ENTRY_ICON_SIZE, or the
    // offset turns negative and the writes leave the icon.
    int left = (ENTRY_ICON_SIZE - width) / 2, top = (ENTRY_ICON_SIZE - height) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto& colour = palette[pixels[static_cast<size_t>(y) * width + x]];
            uint8_t* to = &icon[(static_cast<size_t>(top + y) * ENTRY_ICON_SIZE + left + x) * 4];
            to[0] = colour[0], to[1] = colour[1], to[2] = colour[2], to[3] = 255;
        }
    return icon;
}
