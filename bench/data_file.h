// SPDX-License-Identifier: GPL-2.0-or-later
// The data file a benchmark runs the launcher on.
#pragma once

#include "support/fixtures.h"

#include <filesystem>
#include <string>

namespace bench {

// The given one (the demo's, with its title picture) when it exists, else
// the test fixture's.
inline void lay_out_data_file(const TempDir& dir, const char* path) {
    if (path != nullptr && std::filesystem::exists(path))
        std::filesystem::copy_file(path, dir.file("brk2lnch.dat"));
    else
        write_standard_data_file(dir.path());
}

}  // namespace bench
