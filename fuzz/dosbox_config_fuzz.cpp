// SPDX-License-Identifier: GPL-2.0-or-later
// The reading of the player's DOSBox configuration on any text: the run's
// configuration holds only the settings DOOM wants, never a byte of the
// player's; and read after the player's, as DOSBox reads a later file, it
// leaves none of them at DOSBox's default, so nothing more would be added.
#include "fuzz_target.h"

#include "exec/exec.h"
#include "launch/launch.h"

#include <set>
#include <sstream>
#include <string>

namespace {

// The lines a run's configuration may hold, the header line aside.
std::set<std::string> wanted_lines() {
    std::set<std::string> lines;
    for (const exec::EmulatorSetting& setting : doom_dosbox_settings()) {
        lines.insert("[" + setting.section + "]");
        lines.insert(setting.key + "=" + setting.value);
    }
    return lines;
}

std::string without_first_line(const std::string& text) {
    size_t end = text.find('\n');
    return end == std::string::npos ? "" : text.substr(end + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::set<std::string> allowed = wanted_lines();
    std::string player(reinterpret_cast<const char*>(data), size);
    const std::vector<exec::EmulatorSetting> wanted = doom_dosbox_settings();
    std::string run = exec::dos_run_config(player, wanted);
    fuzz_require(!run.empty() && run.back() == '\n', "the run's configuration ends its last line");
    std::istringstream lines(without_first_line(run));
    for (std::string line; std::getline(lines, line);)
        fuzz_require(allowed.count(line) == 1, "the run's configuration holds only the wanted settings");
    fuzz_require(without_first_line(exec::dos_run_config(player + "\n" + run, wanted)).empty(),
                 "read after the player's, the run's settings leave nothing to add");
    return 0;
}
