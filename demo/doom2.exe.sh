#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# doom2.exe of the demo folder. The launcher starts it as DOS would start
# DOOM II: from the game folder, with the add-on and the player's choices on
# the command line. It runs a real engine on the free DOOM II-compatible game
# data when both are installed and a graphical display is there, and the
# stand-in game in the terminal otherwise.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

engine=$(command -v chocolate-doom || true)
[ -z "$engine" ] && [ -x /usr/games/chocolate-doom ] && engine=/usr/games/chocolate-doom
iwad=/usr/share/games/doom/freedoom2.wad

# A display: X or Wayland, or a video driver chosen for SDL (kmsdrm on the
# console, say).
has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${SDL_VIDEODRIVER:-}" ]; }

if [ -n "$engine" ] && [ -r "$iwad" ] && has_display; then
    # The engine rewrites its config file on exit in a layout of its own,
    # which would move the launcher's lines; it gets a copy.
    config=
    for name in DEFAULT.CFG default.cfg; do
        if [ -f "$name" ]; then
            config=$(mktemp "${TMPDIR:-/tmp}/brk2lnch-config-XXXXXX") && cp "$name" "$config" || config=
            break
        fi
    done
    trap '[ -n "$config" ] && rm -f "$config"' EXIT
    "$engine" -iwad "$iwad" "$@" ${config:+-config "$config"}
    exit $?
fi
exec "$here/standin-game" "$@"
