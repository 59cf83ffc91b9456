#!/usr/bin/env bash
# Every include of the sources points down the layout: a folder includes only
# its own headers and those of folders below it. Hosts see the PC alone, and
# the PC sees nothing of the launcher.
#   include_arrows.sh SRC_DIR
set -euo pipefail
src=${1:?usage: include_arrows.sh SRC_DIR}

# Top to bottom. A folder may include the ones after it.
layout=(core launch menu data state console exec pc)

rank() {  # rank FOLDER: its place in the layout, hosts below all, or nothing
    local i
    for i in "${!layout[@]}"; do [ "${layout[$i]}" = "$1" ] && { echo "$i"; return; }; done
    case $1 in hosts/*) echo "${#layout[@]}" ;; esac
}

folder_of() {  # folder_of PATH: core, menu, ... or hosts/NAME
    case $1 in hosts/*) echo "$1" | cut -d/ -f1-2 ;; *) echo "${1%%/*}" ;; esac
}

faults=0
cd "$src"
while IFS= read -r file; do
    from=$(folder_of "$file")
    from_rank=$(rank "$from")
    [ -n "$from_rank" ] || { echo "$file: folder $from is not in the layout"; faults=$((faults + 1)); continue; }
    while IFS= read -r included; do
        to=$(folder_of "$included")
        [ "$to" = "$from" ] && continue
        to_rank=$(rank "$to")
        ok=no
        if [ -n "$to_rank" ] && [ "$to_rank" -gt "$from_rank" ]; then ok=yes; fi
        # Hosts stand side by side at the bottom: each reaches only the PC
        # (and its EXEC, where a host hands the screen over).
        case $from in hosts/*) case $to in pc | exec) ok=yes ;; *) ok=no ;; esac ;; esac
        if [ $ok = no ]; then
            echo "$file includes $included: $from may not include $to"
            faults=$((faults + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort)

[ $faults -eq 0 ] && echo "every include points down the layout"
exit $((faults > 0))
