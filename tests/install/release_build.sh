#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The release build the install and the package are made from, as a
# packager makes it: optimised, with Debian's hardening flags, no tests.
# usage: release_build.sh SOURCE BUILD
set -euo pipefail
source=$1 build=$2
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRK2LNCH_TESTS=OFF -DBRK2LNCH_BENCH=OFF \
    -DBRK2LNCH_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || { tail -n 40 "$build/build.log"; exit 1; }
grep -q "BRK2LNCH_HARDEN:BOOL=ON" "$build/CMakeCache.txt" || { echo "the release build is not hardened"; exit 1; }
