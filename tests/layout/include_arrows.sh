#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every include of the sources points down the layout: a folder includes only
# its own headers and those of folders below it. Hosts stand beside the
# launcher and see the PC alone (and the PC's program start, to hand the
# screen over); only the shipped entry includes hosts; the PC sees nothing of
# the launcher. The data tool reads the data file as the launcher does, and
# draws the icons from the window's table. Before it looks at the sources,
# the guard checks itself against a table of pairs it must allow and refuse,
# and against a small tree of files it must refuse.
#   include_arrows.sh ROOT        the self-test, then every include under ROOT/src and ROOT/tools
#   include_arrows.sh --self-test the self-test alone
set -euo pipefail

# Top to bottom. A folder may include the ones after it.
layout=(core launch menu title data state console exec pc)
# The one file that chooses a host, and so the one that includes hosts.
entry=core/brk2lnch_main.cpp
# What the data tool (tools/) may include besides its own headers.
tool_folders=(data state console pc)
# The one host header it may include: the icon table, as long as it brings
# nothing of SDL with it.
tool_host_header=hosts/window/window_icon.h

in_list() {  # in_list WORD WORDS...
    local word=$1 w
    shift
    for w in "$@"; do [ "$w" = "$word" ] && return 0; done
    return 1
}

rank() {  # rank FOLDER: its place in the layout, or nothing
    local i
    for i in "${!layout[@]}"; do [ "${layout[$i]}" = "$1" ] && { echo "$i"; return; }; done
}

folder_of() {  # folder_of PATH: core, menu, ..., tools or hosts/NAME
    case $1 in hosts/*) echo "$1" | cut -d/ -f1-2 ;; *) echo "${1%%/*}" ;; esac
}

has_parent_step() {  # has_parent_step PATH: whether a component is ".."
    case /$1/ in */../*) return 0 ;; esac
    return 1
}

# tool_allowed INCLUDED: what the data tool may include.
tool_allowed() {
    case $1 in */*) ;; *) return 0 ;; esac  # its own headers, beside it
    [ "$1" = "$tool_host_header" ] && return 0
    in_list "$(folder_of "$1")" "${tool_folders[@]}" && return 0
    echo "the data tool includes only its own headers, ${tool_folders[*]} and $tool_host_header"
    return 1
}

# allowed FILE INCLUDED: whether FILE (a path under src/, or tools/NAME) may
# include INCLUDED; the reason it may not on standard output.
allowed() {
    local from to from_rank to_rank
    if has_parent_step "$2"; then
        echo "an include names its file without .."
        return 1
    fi
    from=$(folder_of "$1")
    to=$(folder_of "$2")
    [ "$from" = tools ] && { tool_allowed "$2"; return; }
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

# includes FILE: the paths FILE includes that name the sources: every
# "..." one, and a <...> one whose first folder is one of ours (src/ is an
# include folder, so <pc/pc.h> finds the same file) or that steps up.
includes() {
    local path
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$1"
    while IFS= read -r path; do
        if in_list "$(folder_of "$path")" "${layout[@]}" || [[ $path == hosts/* ]] || has_parent_step "$path"; then
            echo "$path"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$1")
}

# sdl_free SRC HEADER [SEEN...]: whether HEADER (under SRC) and what it
# includes of the sources include nothing of SDL.
sdl_free() {
    local src=$1 header=$2 included
    shift 2
    in_list "$header" "$@" && return 0
    [ -f "$src/$header" ] || return 0
    grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' "$src/$header" && return 1
    while IFS= read -r included; do
        sdl_free "$src" "$included" "$header" "$@" || return 1
    done < <(includes "$src/$header")
}

# scan ROOT: every include of every file under ROOT/src and ROOT/tools; the
# faults on standard output, one a line.
scan() {
    local root=$1 file name included reason
    while IFS= read -r file; do
        name=${file#"$root"/src/}
        [ "$name" = "$file" ] && name=${file#"$root"/}
        while IFS= read -r included; do
            if ! reason=$(allowed "$name" "$included"); then
                echo "$name includes $included: $reason"
            elif [ "$included" = "$tool_host_header" ] && [ "$(folder_of "$name")" = tools ] &&
                ! sdl_free "$root/src" "$included"; then
                echo "$name includes $included: it brings SDL with it"
            fi
        done < <(includes "$file")
    done < <(find "$root/src" "$root/tools" -type f 2>/dev/null | sort)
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
    "menu/settings.cpp exec/exec.h refuse"
    "console/console.cpp exec/exec.h refuse"
    "core/main.cpp exec/exec.h allow"
    "pc/machine.cpp pc/../hosts/terminal/terminal_host.h refuse"
    "core/brk2lnch_main.cpp hosts/window/../../menu/menu.h refuse"
    "tools/commands.cpp pc/pc.h allow"
    "tools/commands.cpp data/launcher_data.h allow"
    "tools/commands.cpp output_file.h allow"
    "tools/make_icons.cpp hosts/window/window_icon.h allow"
    "tools/make_icons.cpp hosts/window/window_host.h refuse"
    "tools/commands.cpp menu/menu.h refuse"
    "tools/commands.cpp exec/exec.h refuse"
    "tools/commands.cpp ../src/menu/menu.h refuse"
    "core/brk2lnch_main.cpp hosts/console/win32_console_host.h allow"
    "hosts/console/win32_console_host.cpp pc/pc.h allow"
    "hosts/console/win32_console_host.cpp exec/exec.h allow"
    "hosts/console/console_screen.cpp hosts/console/console_keys.h allow"
    "hosts/console/win32_console_host.cpp console/console.h refuse"
    "hosts/console/win32_console.cpp launch/launch.h refuse"
    "hosts/console/console_keys.cpp hosts/terminal/input_decoder.h refuse"
)

# A tree with one file of each form the scan must refuse, and some it must
# let pass; the scan must name each refused file and only those.
self_test_tree() {
    local tree faults=0 found file
    tree=$(mktemp -d)
    mkdir -p "$tree/src/menu" "$tree/src/pc" "$tree/src/core" "$tree/src/hosts/window" "$tree/tools"
    printf '#include <hosts/terminal/terminal_host.h>\n' >"$tree/src/menu/angle.cpp"
    printf '#include "pc/../hosts/terminal/terminal_host.h"\n' >"$tree/src/pc/steps_up.cpp"
    printf '#include "core/launcher.h"\n' >"$tree/src/menu/table.inc"
    printf '#include "menu/menu.h"\n' >"$tree/tools/reads_the_menu.cpp"
    printf '#include <SDL.h>\n' >"$tree/src/hosts/window/window_icon.h"
    printf '#include "hosts/window/window_icon.h"\n' >"$tree/tools/draws_icons.cpp"
    printf '#include <vector>\n#include <sys/types.h>\n#include "menu/menu.h"\n' >"$tree/src/core/main.cpp"
    printf '#include "output_file.h"\n#include <pc/pc.h>\n#include <signal.h>\n' >"$tree/tools/commands.cpp"
    found=$(scan "$tree")
    for file in menu/angle.cpp pc/steps_up.cpp menu/table.inc tools/reads_the_menu.cpp tools/draws_icons.cpp; do
        grep -q "^$file includes" <<<"$found" || {
            echo "the guard lets $file pass"
            faults=$((faults + 1))
        }
    done
    for file in core/main.cpp tools/commands.cpp; do
        grep -q "^$file includes" <<<"$found" && {
            echo "the guard refuses $file: $(grep "^$file includes" <<<"$found")"
            faults=$((faults + 1))
        }
    done
    rm -rf "$tree"
    return $((faults > 0))
}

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
    self_test_tree || faults=$((faults + 1))
    return $((faults > 0))
}

self_test || { echo "the guard fails its own test"; exit 1; }
[ "${1:?usage: include_arrows.sh ROOT | --self-test}" = --self-test ] && {
    echo "the guard allows and refuses as its table and tree say"
    exit 0
}

faults=$(scan "$1")
[ -z "$faults" ] && { echo "every include points down the layout"; exit 0; }
echo "$faults"
exit 1
