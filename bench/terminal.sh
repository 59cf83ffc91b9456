#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal host's figures: CPU and output while idle, the first menu's
# bytes against ncurses, and the time from a key to the screen update.
set -euo pipefail
build=$(cd "${1:?usage: bench/terminal.sh BUILD_DIR}" && pwd)
exec "$build/bench/terminal_bench" "$build/brk2lnch" "$build/bench/ncurses_menu"
