// SPDX-License-Identifier: GPL-2.0-or-later
// brk2lnch-dat's names reader on any text. A text it accepts holds names
// that fit a slot; written back out they read in again unchanged, and packed
// into a data file the launcher reads each back as a line of its own.
#include "fuzz_target.h"

#include "data/launcher_data.h"
#include "data_file.h"
#include "state/state.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void check_launcher_reads(const std::vector<std::string>& names) {
    LauncherData data;
    data.names = names;
    data.pixels.assign(PICTURE_WIDTH * PICTURE_HEIGHT, 0);
    std::string file = encode_data_file(data);
    std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
    if (stream == nullptr) return;
    title_picture = nullptr;
    bool accepted = read_launcher_data(stream);
    std::fclose(stream);
    fuzz_require(accepted, "the launcher accepts a packed file");
    for (int slot = 0; slot < NAME_COUNT; ++slot) {
        fuzz_require(slot_name(slot) == names[slot], "the launcher reads each name back");
        fuzz_require(slot_note(slot).empty(), "each name is a line of its own in its slot");
    }
    delete[] title_picture;
    title_picture = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::vector<std::string> problems = parse_names(text, "names.txt", names);
    if (!problems.empty()) return 0;
    fuzz_require(names.size() == NAME_COUNT, "an accepted text has exactly the names a file holds");
    for (const std::string& name : names) {
        fuzz_require(name.size() <= NAME_MAX_CHARACTERS, "an accepted name fits its slot");
        for (char byte : name) fuzz_require(byte != '\n' && byte != '\r', "an accepted name holds no line end");
    }
    std::vector<std::string> again;
    fuzz_require(parse_names(names_text(names), "names.txt", again).empty(), "written names read back");
    fuzz_require(again == names, "written names read back unchanged");
    check_launcher_reads(names);
    return 0;
}
