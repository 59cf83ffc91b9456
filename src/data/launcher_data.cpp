// SPDX-License-Identifier: GPL-2.0-or-later
// Reader of brk2lnch.dat. Layout (little-endian, nothing aligned):
//   0  "BrkWAD:"            7 bytes, no terminating zero
//   7  section offset S     signed 16-bit, absolute
//   9  31 name lines        each ended by LF, maybe CR LF
//   S  8 + 2 bytes ignored, then the palette: 256 x red, green, blue
//   S+778  8 bytes ignored, then the picture's size (unsigned 16-bit)
//   S+788  the picture, 240 pixels a row, top row first
#include "data/launcher_data.h"

#include "console/console.h"
#include "pc/dos_files.h"
#include "pc/dos_open.h"
#include "state/state.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr char MAGIC[] = "BrkWAD:";
constexpr int NAME_LINE_LIMIT = 32;  // a line read copies at most 31 characters

bool read_exactly(std::FILE* file, void* buffer, size_t count) { return std::fread(buffer, 1, count, file) == count; }

bool read_u16(std::FILE* file, uint16_t& value) {
    uint8_t bytes[2];
    if (!read_exactly(file, bytes, 2)) return false;
    value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

// The name lines go into their slots as a line read would put them: up to
// and including the LF, at most 31 characters, a zero behind. The zero of a
// 31-character line falls on the next slot's first byte (the table's spare
// byte for the last slot).
void read_level_names(std::FILE* file) {
    for (int slot = 0; slot < LEVEL_SLOTS; ++slot) {
        char* line = &level_names[slot * LEVEL_SLOT_SIZE];
        if (std::fgets(line, NAME_LINE_LIMIT, file) == nullptr) continue;
    }
    level_names[sizeof level_names - 1] = '\0';
}

// Everything after the names, checked so that a damaged file can never make
// the launcher read or write outside what it owns.
bool read_sections(std::FILE* file, int16_t section_offset) {
    uint8_t ignored[10];
    uint8_t palette[768];
    uint16_t picture_size = 0;
    if (section_offset < 0 || std::fseek(file, section_offset, SEEK_SET) != 0) return false;
    if (!read_exactly(file, ignored, 10) || !read_exactly(file, palette, sizeof palette)) return false;
    if (!read_exactly(file, ignored, 8) || !read_u16(file, picture_size)) return false;
    if (picture_size < TITLE_PIXELS) return false;
    uint8_t* picture = new (std::nothrow) uint8_t[picture_size];
    if (picture == nullptr) return false;
    if (!read_exactly(file, picture, picture_size)) {
        delete[] picture;
        return false;
    }
    for (int entry = 0; entry < 256; ++entry)
        for (int component = 0; component < 3; ++component)
            title_palette[entry][component] = palette[entry * 3 + component];
    title_picture = picture;
    title_picture_size = picture_size;
    return true;
}

}  // namespace

bool read_launcher_data(std::FILE* file) {
    char magic[sizeof MAGIC] = {};
    uint16_t section_offset = 0;
    if (!read_exactly(file, magic, 7) || std::strcmp(magic, MAGIC) != 0) return false;
    if (!read_u16(file, section_offset)) return false;
    read_level_names(file);
    return read_sections(file, static_cast<int16_t>(section_offset));
}

bool load_launcher_data() {
    // Only a regular file is read: a FIFO would hold up the start for good
    // and a device never end it. Anything else that is there is an invalid
    // file, not a missing one.
    pc::OpenedFile opened = pc::open_regular_file(pc::dos_file_name(LAUNCHER_DATA_FILE), pc::FileUse::read);
    std::FILE* file = opened.stream;
    if (file == nullptr && !opened.not_regular) {
        stdout_printf("%s not found!", LAUNCHER_DATA_FILE);
        return false;
    }
    bool valid = file != nullptr && read_launcher_data(file);
    if (file != nullptr) std::fclose(file);
    if (!valid) stdout_printf("Invalid DAT file!");
    return valid;
}
