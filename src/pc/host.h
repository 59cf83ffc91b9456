// SPDX-License-Identifier: GPL-2.0-or-later
// The platform under the emulated PC: what a host (terminal, headless, ...)
// implements so that the PC can meet the real machine. Nothing here knows the
// launcher; a host sees only display memory, the keyboard controller, the
// mouse driver state and the clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Host {
public:
    // A host that ends is no longer the one installed.
    virtual ~Host();

    // Called by pc::idle and pc::wait_until whenever the program polls or
    // pauses. The host presents the display if it changed, takes the input
    // that is due (pc::keyboard_byte through pc::press_key / pc::release_key,
    // pc::mouse_input), and sleeps until input arrives or the clock reaches
    // wake_at_ms, whichever comes first. It may return early.
    // end_of_pass tells pc::idle (a polling loop finished one pass) from
    // pc::wait_until (a pause in the middle of one): a host that must make
    // up key releases times them by passes, so that each press is seen.
    // A pause is a timed wait and must end on time; a pass's end is only a
    // poll, so a host that sees passes change nothing (no input, no pause,
    // the same display, the keyboard buffer empty: a waiting key is read by
    // a later pass) may sleep past wake_at_ms until input comes.
    virtual void idle(uint64_t wake_at_ms, bool end_of_pass) = 0;

    // The clock, in milliseconds from an arbitrary start. Monotonic.
    virtual uint64_t now_ms() = 0;

    // Whether standard output is the screen: stdout text then lands in
    // display memory, through the console device.
    virtual bool stdout_is_screen() = 0;
    // Whether stdout text goes to the standard output file as well (a pipe,
    // a file, a log). A host whose screen is not where standard output goes
    // (a window) shows the text and writes it there too.
    virtual bool stdout_to_file() { return !stdout_is_screen(); }

    // Called by pc::set_video_mode after the mode (and display memory) changed.
    virtual void video_mode_changed() {}

    // Called by the EXEC (exec::run) around the child: hand the terminal (or what
    // stands for it) to the child, and take it back after the child ended.
    // after_program sets the display's cursor to where the child left it, if
    // the host can find out.
    virtual void before_program(const std::string& /*path*/, const std::vector<std::string>& /*arguments*/) {}
    virtual void after_program() {}

    // Called once at exit, after the program's own exit handlers have run
    // (see install_host): present the last screen and put back what the host
    // took (the terminal's modes, the window).
    virtual void finish() {}
};

// The host in use. install_host must be called before anything else of the
// PC, and before the program registers an exit handler of its own: its first
// call registers the installed host's finish to run at exit, so that it runs
// after every handler registered later. nullptr uninstalls.
void install_host(Host* host);
Host& host();

// The ends of passes a press (a key down, a button change) must wait for
// before input that could undo it is handed over: the program acts on what a
// pass finds when it looks, and a press taken in the middle of a pass came
// after that pass looked, so the next one must look first.
constexpr int pass_ends_before_release(bool taken_at_end_of_pass) { return taken_at_end_of_pass ? 1 : 2; }

}  // namespace pc
