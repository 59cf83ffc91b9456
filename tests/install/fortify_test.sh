#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A hardened build with the sanitizers or libFuzzer has _FORTIFY_SOURCE off:
# fortified functions check the accesses themselves, and AddressSanitizer
# misses what they let through. Only configured, and every compile command
# looked at.
# usage: fortify_test.sh SOURCE
set -euo pipefail
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
faults=0
check() {  # check NAME CMAKE-OPTIONS...
    local name=$1 build=$scratch/$1
    shift
    cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRK2LNCH_HARDEN=ON -DBRK2LNCH_TESTS=OFF \
        -DBRK2LNCH_BENCH=OFF "$@" >"$scratch/$name.log" 2>&1 || {
        tail -n 20 "$scratch/$name.log"
        faults=$((faults + 1))
        return
    }
    if grep -q -- '-D_FORTIFY_SOURCE' "$build/compile_commands.json" ||
        grep '"command"' "$build/compile_commands.json" | grep -qv -- '-U_FORTIFY_SOURCE'; then
        echo "$name: a compile command leaves _FORTIFY_SOURCE on"
        faults=$((faults + 1))
    fi
}
check sanitize -DBRK2LNCH_SANITIZE=ON
CXX=clang++ check fuzz -DBRK2LNCH_FUZZ=ON
# The release build itself keeps it.
cmake -S "$source" -B "$scratch/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRK2LNCH_TESTS=OFF \
    -DBRK2LNCH_BENCH=OFF >/dev/null 2>&1
grep -q -- '-D_FORTIFY_SOURCE' "$scratch/release/compile_commands.json" || {
    echo "the release build lost _FORTIFY_SOURCE"
    faults=$((faults + 1))
}
[ $faults -eq 0 ] && echo "_FORTIFY_SOURCE is off under the sanitizers and libFuzzer, on in the release"
exit $((faults > 0))
