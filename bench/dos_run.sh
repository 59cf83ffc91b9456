#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A DOS doom2.exe's Run through the real DOSBox: from R to the game's start,
# and from its end back to the menu.
set -euo pipefail
build=$(cd "${1:?usage: bench/dos_run.sh BUILD_DIR}" && pwd)
exec "$build/bench/dos_run_bench" "$build/brk2lnch" "$build/dos_stand_in.exe"
