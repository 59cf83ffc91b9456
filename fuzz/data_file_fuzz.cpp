// SPDX-License-Identifier: GPL-2.0-or-later
// The launcher's data-file reader on any bytes. Beyond memory safety: the
// tool's explanation of a refusal agrees with the reader, and an accepted
// file leaves a picture of the size its field gives.
#include "fuzz_target.h"

#include "data/launcher_data.h"
#include "data_file.h"
#include "state/state.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::FILE* file = fmemopen(bytes.data(), size, "rb");
    if (file == nullptr) return 0;
    title_picture = nullptr;
    bool accepted = read_launcher_data(file);
    std::fclose(file);
    std::string reason = refusal_reason(bytes);
    fuzz_require(accepted == reason.empty(), "the tool's refusal reason agrees with the reader");
    fuzz_require(level_names[sizeof level_names - 1] == '\0', "the name table ends with a zero");
    if (accepted) {
        fuzz_require(title_picture != nullptr && title_picture_size >= TITLE_PIXELS, "a whole picture was read");
        for (int slot = 0; slot < NAME_COUNT; ++slot) slot_note(slot);
        data_from_launcher();
        delete[] title_picture;
        title_picture = nullptr;
    } else {
        fuzz_require(title_picture == nullptr, "a refused file leaves no picture");
    }
    return 0;
}
