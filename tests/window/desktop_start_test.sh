#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The shipped launcher started as a desktop starts it, on a private Xvfb: no
# controlling terminal, standard output a log or a pipe. The window opens on
# what the launcher says and stays until a key; the log gets the same text;
# the window has its icon and its least size. Then an entry of
# `brk2lnch-dat desktop`, started by GLib as a desktop's menu does, runs the
# launcher in its game folder.
# usage: desktop_start_test.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
xvfb= launcher=
cleanup() {
    # A launcher left by a failed step goes before its display does.
    [ -z "$launcher" ] || kill "$launcher" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# SDL and the libraries under it keep memory they never give back.
export ASAN_OPTIONS=detect_leaks=0
unset BRK2LNCH_HOST SDL_VIDEODRIVER WAYLAND_DISPLAY
# A desktop's server keeps running between its clients; a bare Xvfb would
# reset when the last one (the OpenGL check) goes, and refuse the next.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(cat "$scratch/display")"

window_of() {  # window_of PID: the launcher's window, once it is mapped
    # Asked again until it answers: a window that goes while xdotool looks
    # (the short-lived one of the launcher's OpenGL check) ends its search
    # with BadWindow.
    local found
    for _ in $(seq 200); do
        found=$(xdotool search --onlyvisible --pid "$1" --name "Brakmoor 2" 2>/dev/null | sed -n 1p) || true
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
press_key() {  # press_key WINDOW
    xdotool windowfocus --sync "$1" key space
}
launcher_in() {  # launcher_in FOLDER: the pid of a brk2lnch started there
    local pid
    for _ in $(seq 100); do
        for pid in $(pgrep -x brk2lnch || true); do
            [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$1" ] && { echo "$pid"; return; }
        done
        sleep 0.1
    done
}
ended_in_time() {  # ended_in_time PID
    timeout 20 tail --pid="$1" -f /dev/null || fail "the launcher did not end"
}

# No data file, standard output a log, no terminal.
mkdir "$scratch/empty"
(cd "$scratch/empty" && exec setsid "$build/brk2lnch" >"$scratch/log" 2>"$scratch/errors") &
launcher=$!
window=$(window_of "$launcher") || true
[ -n "$window" ] || fail "no window opened: $(cat "$scratch/errors")"
# sed reads all of xprop's output: head would end the pipe early, and
# xprop then by SIGPIPE, which pipefail takes for a failure.
icon=$(xprop -id "$window" _NET_WM_ICON | sed -n 1,2p)
[[ $icon == *"Icon (64 x 64)"* ]] || fail "the window has no icon: $icon"
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
[[ $hints == *"minimum size: 320 by 240"* ]] || fail "the window's least size: $hints"
sleep 1
kill -0 "$launcher" 2>/dev/null || fail "the window closed without a key"
press_key "$window"
ended_in_time "$launcher"
status=0
wait "$launcher" || status=$?
[ "$status" = 1 ] || fail "ended with $status, not 1"
[ "$(cat "$scratch/log")" = "brk2lnch.dat not found!" ] || fail "the log holds: $(cat "$scratch/log")"

# Help into a pipe.
game="$scratch/game folder"
mkdir "$game"
"$build/brk2lnch-dat" pack "$source/demo/level_names.txt" "$build/demo/title.png" -o "$game/brk2lnch.dat" >/dev/null
(cd "$game" && setsid "$build/brk2lnch" -? 2>"$scratch/errors" | cat >"$scratch/piped") &
pipeline=$!
launcher=$(launcher_in "$game")
[ -n "$launcher" ] || fail "the launcher did not start"
window=$(window_of "$launcher") || true
[ -n "$window" ] || fail "no window for the help: $(cat "$scratch/errors")"
sleep 0.5
press_key "$window"
wait "$pipeline" || fail "the help ended with $?: $(cat "$scratch/errors")"
grep -q "^QKM Brakmoor launcher$" "$scratch/piped" || fail "the pipe holds: $(cat "$scratch/piped")"
grep -q "^ You can also use the mouse$" "$scratch/piped" || fail "the pipe holds: $(cat "$scratch/piped")"

# The desktop command's entry, launched as a menu launches it.
XDG_DATA_HOME="$scratch/data" "$build/brk2lnch-dat" desktop "$game" >/dev/null
entry=$(ls "$scratch/data/applications/"*.desktop)
(PATH="$build:$PATH" exec setsid gio launch "$entry") >/dev/null 2>&1 </dev/null &
launcher=$(launcher_in "$game")
[ -n "$launcher" ] || fail "the entry started no launcher in $game"
window=$(window_of "$launcher") || true
[ -n "$window" ] || fail "the entry's launcher opened no window"
kill -TERM "$launcher"
ended_in_time "$launcher"
echo "window on the message until a key, log and pipe fed, icon and least size set, entry started in its folder"
