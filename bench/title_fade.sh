#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The title fade's figures through a pseudo-terminal: its wall time against
# its constant, and the CPU time it takes. Uses the demo's title picture when
# the build has laid out the demo game folder.
set -euo pipefail
build=$(cd "${1:?usage: bench/title_fade.sh BUILD_DIR}" && pwd)
exec "$build/bench/title_fade_bench" "$build/brk2lnch" "$build/demo-game/brk2lnch.dat"
