#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every include of the sources points down the layout: a folder includes only
# its own headers and those of folders below it. Hosts stand beside the
# launcher and see the PC alone (and the PC's program start, to hand the
# screen over); only the shipped entry includes hosts; the PC sees nothing of
# the launcher. Before it looks at the sources, the guard checks itself
# against a table of pairs it must allow and refuse.
#   include_arrows.sh SRC_DIR     the table, then every include under SRC_DIR
#   include_arrows.sh --self-test the table alone
set -euo pipefail

# Top to bottom. A folder may include the ones after it.
layout=(core launch menu title data state console exec pc)
# The one file that chooses a host, and so the one that includes hosts.
entry=core/brk2lnch_main.cpp

rank() {  # rank FOLDER: its place in the layout, or nothing
    local i
    for i in "${!layout[@]}"; do [ "${layout[$i]}" = "$1" ] && { echo "$i"; return; }; done
}

folder_of() {  # folder_of PATH: core, menu, ... or hosts/NAME
    case $1 in hosts/*) echo "$1" | cut -d/ -f1-2 ;; *) echo "${1%%/*}" ;; esac
}

# allowed FILE INCLUDED: whether FILE (a path under src/) may include
# INCLUDED; the reason it may not on standard output.
allowed() {
    local from to from_rank to_rank
    from=$(folder_of "$1")
    to=$(folder_of "$2")
    case $from in
    hosts/*) ;;
    *) [ -n "$(rank "$from")" ] || { echo "folder $from is not in the layout"; return 1; } ;;
    esac
    [ "$to" = "$from" ] && return 0
    case $to in
    hosts/*)
        [ "$1" = "$entry" ] && return 0
        echo "only $entry includes a host"
        return 1
        ;;
    esac
    case $from in
    hosts/*)
        [ "$to" = pc ] || [ "$to" = exec ] && return 0
        echo "a host includes only pc and exec"
        return 1
        ;;
    esac
    # The EXEC starts the game: only the launch and the entry reach it.
    if [ "$to" = exec ] && [ "$from" != launch ] && [ "$from" != core ]; then
        echo "only launch and core include exec"
        return 1
    fi
    from_rank=$(rank "$from")
    to_rank=$(rank "$to")
    [ -n "$to_rank" ] && [ "$to_rank" -gt "$from_rank" ] && return 0
    echo "$from may not include $to"
    return 1
}

# The guard's own test: FILE INCLUDED and whether it must be allowed.
self_test_table=(
    "core/brk2lnch_main.cpp hosts/terminal/terminal_host.h allow"
    "core/brk2lnch_main.cpp hosts/window/window_host.h allow"
    "core/main.cpp menu/menu.h allow"
    "launch/game_launch.cpp exec/exec.h allow"
    "title/title_sequence.cpp data/launcher_data.h allow"
    "console/console.cpp pc/pc.h allow"
    "exec/exec.cpp pc/pc.h allow"
    "hosts/terminal/terminal_host.cpp pc/host.h allow"
    "hosts/terminal/terminal_host.cpp exec/exec.h allow"
    "hosts/window/window_host.cpp hosts/window/picture.h allow"
    "pc/machine.cpp hosts/terminal/terminal_host.h refuse"
    "menu/banner.cpp hosts/window/window_host.h refuse"
    "core/main.cpp hosts/terminal/terminal_host.h refuse"
    "hosts/window/window_host.cpp hosts/terminal/terminal_host.h refuse"
    "hosts/terminal/terminal_host.cpp console/console.h refuse"
    "hosts/headless/headless_host.cpp core/launcher.h refuse"
    "pc/machine.cpp console/console.h refuse"
    "pc/program.cpp exec/exec.h refuse"
    "exec/exec.cpp console/console.h refuse"
    "data/launcher_data.cpp title/title_sequence.h refuse"
    "menu/banner.cpp core/launcher.h refuse"
    "tools/commands.cpp pc/pc.h refuse"
    "menu/settings.cpp exec/exec.h refuse"
    "console/console.cpp exec/exec.h refuse"
    "core/main.cpp exec/exec.h allow"
    "core/brk2lnch_main.cpp hosts/console/win32_console_host.h allow"
    "hosts/console/win32_console_host.cpp pc/pc.h allow"
    "hosts/console/win32_console_host.cpp exec/exec.h allow"
    "hosts/console/console_screen.cpp hosts/console/console_keys.h allow"
    "hosts/console/win32_console_host.cpp console/console.h refuse"
    "hosts/console/win32_console.cpp launch/launch.h refuse"
    "hosts/console/console_keys.cpp hosts/terminal/input_decoder.h refuse"
)

self_test() {
    local row file included expected got faults=0
    for row in "${self_test_table[@]}"; do
        read -r file included expected <<<"$row"
        if allowed "$file" "$included" >/dev/null; then got=allow; else got=refuse; fi
        if [ "$got" != "$expected" ]; then
            echo "the guard would $got $file including $included; it must $expected it"
            faults=$((faults + 1))
        fi
    done
    return $((faults > 0))
}

self_test || { echo "the guard fails its own table"; exit 1; }
[ "${1:?usage: include_arrows.sh SRC_DIR | --self-test}" = --self-test ] && {
    echo "the guard allows and refuses as its table says"
    exit 0
}

faults=0
cd "$1"
while IFS= read -r file; do
    while IFS= read -r included; do
        if ! reason=$(allowed "$file" "$included"); then
            echo "$file includes $included: $reason"
            faults=$((faults + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort)

[ $faults -eq 0 ] && echo "every include points down the layout"
exit $((faults > 0))
