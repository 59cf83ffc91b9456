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
    display=:$((90 + RANDOM % 100))
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null' EXIT
    sleep 1
    DISPLAY=$display SDL_VIDEODRIVER=x11 "$build/bench/window_bench" $data
else
    "$build/bench/window_bench" $data
fi
