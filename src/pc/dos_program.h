// Program start of a DOS program on a machine without DOS: DOSBox runs it,
// its folder mounted as drive C:, as the PC's EXEC would have run it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pc {

// The longest command tail DOS EXEC takes, the CR after it not counted.
constexpr size_t DOS_TAIL_LIMIT = 126;

// True for a regular file that starts with a whole DOS program header under
// the MZ (or ZM) signature. Such a file is never an ELF program or a script.
bool is_dos_program(const std::string& file);

// Runs the DOS program `file` (an absolute name) under DOSBox and waits for
// it, through run_program. arguments[0] is the name the caller knows the
// program by; the words after it, up to the first empty one, make the
// command tail. False when DOSBox could not be started; program_start_failure
// then says why.
bool run_dos_program(const std::string& file, const std::vector<std::string>& arguments);

// Forgets the reason of an earlier failed start; run_program calls it first.
void clear_start_failure();

// The player's own DOSBox configuration file, as `dosbox` started in `folder`
// without -conf would read it: a dosbox.conf there, else the one that
// `dosbox -printconf` names. None when neither exists.
std::optional<std::string> player_dosbox_config(const std::string& dosbox, const std::string& folder);

// The DOSBox settings that a run adds: DOOM's on top of what `player_config`
// (the text of the player's own DOSBox configuration) leaves at DOSBox's
// defaults. A setting the player changed is left out, so the player's wins.
std::string dos_run_config(const std::string& player_config);

}  // namespace pc
