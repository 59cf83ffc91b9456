// Which host the shipped launcher runs on.
#pragma once

namespace window {

enum class HostKind { Terminal, Window };

// BRK2LNCH_HOST ("terminal" or "window") chooses; otherwise the terminal
// when there is one, and the window when there is none but a display
// (started from a desktop or a file manager).
HostKind choose_host(const char* asked, bool has_terminal, bool has_display);

// A controlling terminal can be opened.
bool has_terminal();
// The environment names an X or Wayland display.
bool has_display();

}  // namespace window
