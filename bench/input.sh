#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal host's input figures: a held key without and with release
# reports, and wake-ups while idle beside dialog.
set -euo pipefail
build=$(cd "${1:?usage: bench/input.sh BUILD_DIR}" && pwd)
exec "$build/bench/input_bench" "$build/brk2lnch" "$(command -v dialog || echo /usr/bin/dialog)"
