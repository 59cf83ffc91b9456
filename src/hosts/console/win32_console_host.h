// SPDX-License-Identifier: GPL-2.0-or-later
// The console host: the emulated PC in a Windows console. Keys come with
// the PC's own scan codes and real releases (console_keys.h), output is
// console cells carrying the VGA attribute byte as it is (console_screen.h),
// the console's colour table is the VGA's while the launcher runs, and idle
// waits on the console's input handle.
#pragma once

#include "hosts/console/console_input.h"
#include "hosts/console/console_screen.h"
#include "hosts/console/win32_console.h"
#include "pc/host.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace console {

constexpr const char* NOTICE =
    "Please make this console window at least 80 columns by 25 rows. Paused until then; keys typed now are ignored.";

class ConsoleHost : public pc::Host {
public:
    bool open(std::string& error) { return console_.open(error); }

    void idle(uint64_t wake_at_ms, bool end_of_pass) override;
    uint64_t now_ms() override;
    bool stdout_is_screen() override;
    void video_mode_changed() override { repaint_due_ = true; }
    void before_program(const std::string& path, const std::vector<std::string>& arguments) override;
    void after_program() override;

    // Puts the console back as it was; on every way out, once is enough.
    void finish() override;

private:
    void start();
    bool present();
    void show_too_small_notice();
    bool pause_while_too_small();

    Win32Console console_;
    ConsoleInput input_;
    Screen shown_;
    uint64_t seen_generation_ = UINT64_MAX;
    bool repaint_due_ = true;
    bool cursor_shown_ = false;
    int cursor_column_ = -1, cursor_row_ = -1;
    bool pass_active_ = true;
    uint64_t paused_ms_ = 0;
    bool started_ = false;
    std::atomic<bool> finished_{false};
};

// Creates the host, installs it in the PC and has it finish at exit and on
// Ctrl+Break or the console window's close. nullptr, with the reason, when
// standard input is not a console.
ConsoleHost* install_console_host(std::string& error);

}  // namespace console
