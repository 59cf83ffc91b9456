// SPDX-License-Identifier: GPL-2.0-or-later
#include "data_file.h"

#include "pc/code_page_437.h"
#include "state/state.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Converts level names, palette and title picture between the tool's LauncherData and the bytes of
// a data file, and explains why a file is refused. For packing, parse_names turns UTF-8 lines into
// code page 437 and encode_data_file lays out the result, relying on names that passed those
// checks. In the other direction the slot functions and data_from_launcher read the launcher's own
// global objects, so they need a successful read_launcher_data first. The function refusal_reason
// works on the raw bytes alone.
constexpr char MAGIC[] = "BrkWAD:";
// 7 + 2. The zero that ends the MAGIC array is not in the file.
constexpr int HEADER_SIZE = 9;        // magic and section offset
// 10 + 256 * 3 = 778, counted from the section offset.
constexpr int PALETTE_SECTION = 778;  // 10 unused bytes and the palette
constexpr int PICTURE_FIELDS = 10;    // 8 unused bytes and the picture size

// Text past 255 bytes is cut, so callers add file paths, which can be long, outside this function.
std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Low byte first: 16800 (0x41A0) is written as A0 41. Bits above the sixteenth are dropped without
// notice.
void put_u16(std::string& file, unsigned value) {
    file += static_cast<char>(value & 0xFF);
    file += static_cast<char>(value >> 8 & 0xFF);
}

// The casts keep a byte such as 0xA0 from turning negative where char is signed. The caller makes
// sure that at + 1 lies inside the file.
unsigned get_u16(const std::string& file, size_t at) {
    return static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
}

// The byte that shows each glyph. Byte 0 shows a blank too; a blank is 0x20.
const std::map<char32_t, uint8_t>& cp437_bytes() {
    static const std::map<char32_t, uint8_t> bytes = [] {
        std::map<char32_t, uint8_t> table;
        // Since emplace keeps the first entry for a glyph, the lowest byte wins. Starting at 0
        // would turn blanks into zeros, which end a name in slot_line.
        for (int byte = 1; byte < 256; ++byte)
            table.emplace(pc::cp437_glyph(static_cast<uint8_t>(byte)), static_cast<uint8_t>(byte));
        return table;
    }();
    return bytes;
}

// The console acts on these bytes instead of showing their glyphs.
bool console_control(uint8_t byte) { return byte == 7 || byte == 8 || byte == 10 || byte == 13; }

// One UTF-8 character at text[at]; false for a malformed sequence.
bool next_utf8(const std::string& text, size_t& at, char32_t& codepoint) {
    uint8_t lead = static_cast<uint8_t>(text[at]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    // Checked before the loop below reads the following bytes; a character cut off by the end of
    // the text counts as malformed.
    if (extra < 0 || at + extra >= text.size()) return false;
    // The mask leaves the lead byte's payload bits: for C3 A9 it is 0x1F, giving 3, and 3 << 6 |
    // 0x29 is U+00E9.
    codepoint = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        uint8_t next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return false;
        codepoint = codepoint << 6 | (next & 0x3F);
    }
    // Refuses characters written longer than needed: C1 81 would decode to 0x41, below the 0x80
    // that two bytes must reach. Surrogate halves are refused too.
    static constexpr char32_t SMALLEST[] = {0, 0x80, 0x800, 0x10000};
    if (codepoint < SMALLEST[extra] || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        return false;
    at += static_cast<size_t>(extra) + 1;
    return true;
}

// One line of the names file into code page 437; "" or the problem, which
// begins with ", column N" when it lies at one character.
std::string convert_name(const std::string& line, std::string& name) {
    name.clear();
    int column = 1;
    // The column counts characters, while next_utf8 moves the position by one to four bytes.
    for (size_t at = 0; at < line.size(); ++column) {
        char32_t codepoint = 0;
        if (!next_utf8(line, at, codepoint)) return format(", column %d: not UTF-8 text", column);
        if (codepoint < 0x20 || codepoint == 0x7F)
            return format(", column %d: control character U+%04X; a name holds printable characters only", column,
                          static_cast<unsigned>(codepoint));
        auto found = cp437_bytes().find(codepoint);
        if (found == cp437_bytes().end())
            return format(", column %d: '%s' (U+%04X) is not in code page 437", column, pc::utf8_of(codepoint).c_str(),
                          static_cast<unsigned>(codepoint));
        if (console_control(found->second))
            return format(", column %d: '%s' is code %d of code page 437, which the menu takes as a control", column,
                          pc::utf8_of(codepoint).c_str(), found->second);
        name += static_cast<char>(found->second);
    }
    // One byte now stands for one character, so an accented letter counts once here though it took
    // two bytes in the text.
    if (name.size() > NAME_MAX_CHARACTERS)
        return format(": %zu characters, at most %d fit in a slot", name.size(), NAME_MAX_CHARACTERS);
    return "";
}

}  // namespace

// Gathers the problems of all lines instead of stopping at the first, so an author can mend them
// in one go.
std::vector<std::string> parse_names(const std::string& text, const std::string& source,
                                     std::vector<std::string>& names) {
    std::vector<std::string> problems;
    names.clear();
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark some editors write
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string name;
        std::string problem = convert_name(line, name);
        if (!problem.empty()) problems.push_back(source + " line " + std::to_string(names.size() + 1) + problem);
        // Stored even when it failed, so that names.size() + 1 stays the line number and the final
        // count is right.
        names.push_back(name);
        at = end + 1;
    }
    if (names.size() != NAME_COUNT)
        problems.push_back(source + format(" has %zu names; a data file holds exactly %d", names.size(), NAME_COUNT));
    return problems;
}

std::string names_text(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += cp437_text(name) + "\n";
    return text;
}

std::string encode_data_file(const LauncherData& data) {
    std::string names;
    // A name of 29 characters gives up its CR: 29 + 1 and 28 + 2 both make a line of 30 bytes.
    for (const std::string& name : data.names) names += name + (name.size() < NAME_MAX_CHARACTERS ? "\r\n" : "\n");
    std::string file = MAGIC;
    put_u16(file, static_cast<unsigned>(HEADER_SIZE + names.size()));
    file += names;
    file += std::string(10, '\0');
    for (const auto& entry : data.palette) file.append(reinterpret_cast<const char*>(entry.data()), 3);
    file += std::string(8, '\0');
    put_u16(file, static_cast<unsigned>(data.pixels.size()));
    file.append(reinterpret_cast<const char*>(data.pixels.data()), data.pixels.size());
    return file;
}

// The checks follow the file's order, and each one makes the next read safe from running past the
// end. An empty result means that none of them found a reason.
std::string refusal_reason(const std::string& file) {
    if (file.size() < 7 || file.compare(0, 7, MAGIC) != 0)
        return "it does not begin with the seven characters \"BrkWAD:\"";
    if (file.size() < HEADER_SIZE) return format("it ends at byte %zu, inside its header", file.size());
    unsigned field = get_u16(file, 7);
    // The offset is taken as signed, so 0x8000 becomes -32768.
    long section = static_cast<int16_t>(field);
    if (section < 0) return format("its section offset 0x%04X stands for a negative position (%ld)", field, section);
    long picture_at = section + PALETTE_SECTION + PICTURE_FIELDS;
    long size = static_cast<long>(file.size());
    if (size < picture_at)
        return format("it is %ld bytes long and ends inside its palette section, which begins at byte %ld", size,
                      section);
    // The size field is the last two bytes before the picture. With a section at 939 the picture
    // begins at 1727 and the field at 1725.
    unsigned picture_size = get_u16(file, static_cast<size_t>(picture_at - 2));
    // A larger block is accepted, but all the bytes it declares must be there.
    if (picture_size < static_cast<unsigned>(PICTURE_WIDTH * PICTURE_HEIGHT))
        return format("its picture size is %u bytes, less than the %d of a %d by %d picture", picture_size,
                      PICTURE_WIDTH * PICTURE_HEIGHT, PICTURE_WIDTH, PICTURE_HEIGHT);
    if (size < picture_at + picture_size)
        return format("it is %ld bytes long and ends inside its picture of %u bytes, which begins at byte %ld", size,
                      picture_size, picture_at);
    return "";
}

// Bounded by the slot size, because a full slot has no zero to stop at.
std::string slot_line(int slot) { return std::string(level_name(slot), strnlen(level_name(slot), LEVEL_SLOT_SIZE)); }

std::string slot_name(int slot) {
    std::string line = slot_line(slot);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The text completes "level N" in check_command. The missing line end is tested first, so the
// second note is only for full slots that do have one.
std::string slot_note(int slot) {
    std::string line = slot_line(slot);
    if (!line.empty() && line.back() != '\n')
        return "has no line end: a longer line was cut here and goes on in the next slot";
    if (line.size() == LEVEL_SLOT_SIZE)
        return "fills its slot with no room for its zero; the menu shows it up to its line end";
    return "";
}

LauncherData data_from_launcher() {
    LauncherData data;
    for (int slot = 0; slot < NAME_COUNT; ++slot) data.names.push_back(slot_name(slot));
    for (int entry = 0; entry < 256; ++entry)
        for (int component = 0; component < 3; ++component)
            data.palette[entry][component] = static_cast<uint8_t>(title_palette[entry][component]);
    // Copies just the 16800 visible pixels, even from a larger picture block; the caller may
    // release title_picture afterwards.
    data.pixels.assign(title_picture, title_picture + PICTURE_WIDTH * PICTURE_HEIGHT);
    return data;
}

std::string cp437_text(const std::string& bytes) {
    std::string text;
    for (char byte : bytes) text += pc::cp437_to_utf8(static_cast<uint8_t>(byte));
    return text;
}
