#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The title fade and the quit question's curtain through links of 100 kB/s
# and 960 B/s: the launcher's clock must not stretch.
set -euo pipefail
build=$(cd "${1:?usage: bench/slow_link.sh BUILD_DIR}" && pwd)
exec "$build/bench/slow_link_bench" "$build/brk2lnch" "$build/demo-game/brk2lnch.dat"
