#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window host's figures: under Xvfb with SDL's X11 driver when Xvfb is
# there (a real event wait), else in SDL's offscreen driver. Uses the demo's
# data file when the build has laid out the demo game folder.
set -euo pipefail
build=$(cd "${1:?usage: bench/window.sh BUILD_DIR}" && pwd)
data="$build/demo-game/brk2lnch.dat"
[ -f "$data" ] || data=""
if command -v Xvfb >/dev/null; then
    # A display number of the server's own choosing, free whoever else runs one.
    number_file=$(mktemp)
    Xvfb -displayfd 1 -noreset -screen 0 1920x1080x24 -nolisten tcp >"$number_file" 2>/dev/null &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null; rm -f "$number_file"' EXIT
    for _ in $(seq 50); do [ -s "$number_file" ] && break; sleep 0.1; done
    display=:$(head -n 1 "$number_file")
    DISPLAY=$display SDL_VIDEODRIVER=x11 "$build/bench/window_bench" $data
else
    "$build/bench/window_bench" $data
fi
