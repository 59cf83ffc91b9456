#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# R to an installed engine's start, where the folder has no doom2.exe,
# beside R to a native doom2.exe's start.
set -euo pipefail
build=$(cd "${1:?usage: bench/engine_run.sh BUILD_DIR}" && pwd)
exec "$build/bench/engine_run_bench" "$build/brk2lnch"
