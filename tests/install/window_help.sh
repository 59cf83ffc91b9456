# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the install tests: the window stays on the help until a key,
# which nobody presses here, while the same text goes into the pipe. Waits
# for the text as long as a loaded machine may need, not a fixed time.
# usage: help_stays_in_window PROGRAM GAME_FOLDER WHAT
help_stays_in_window() {
    local program=$1 folder=$2 what=$3 out pid
    out=$(mktemp)
    (cd "$folder" && BRK2LNCH_HOST=window SDL_VIDEODRIVER=offscreen exec "$program" -? </dev/null >"$out" 2>&1) &
    pid=$!
    for _ in $(seq 300); do
        grep -q -- "-skip : skips" "$out" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    sleep 0.5
    if ! kill -0 "$pid" 2>/dev/null; then
        local status=0
        wait "$pid" || status=$?
        fail "$what -? in the window ended with $status, not waiting for a key: $(cat "$out")"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    grep -q -- "-skip : skips" "$out" || fail "$what -? in the window printed: $(cat "$out")"
    rm -f "$out"
}
