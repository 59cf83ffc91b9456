#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the .deb with CPack into a temporary folder, lists it, checks its
# control fields and runs lintian on it (no tag at all down to --pedantic);
# then runs the tool unpacked from it. Needs no root.
# usage: deb_test.sh BUILD
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/window_help.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack: $(tail -n 20 "$scratch/cpack.log")"
debs=("$scratch"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${debs[*]}"
deb=${debs[0]}

dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for file in usr/games/brk2lnch usr/games/brk2lnch-dat usr/share/man/man6/brk2lnch.6.gz \
            usr/share/man/man6/brk2lnch-dat.6.gz usr/share/doc/brk2lnch/changelog.gz \
            usr/share/doc/brk2lnch/copyright usr/share/applications/org.example.brk2lnch.desktop \
            usr/share/metainfo/org.example.brk2lnch.metainfo.xml usr/share/icons/hicolor/48x48/apps/brk2lnch.png \
            usr/share/icons/hicolor/scalable/apps/brk2lnch.svg; do
    grep -q " \./$file\$" <<<"$contents" || fail "$file is not in the package"
done
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "section is not games"
depends=$(dpkg-deb --field "$deb" Depends)
# From the libraries the programs link, with the versions they need.
for library in libc6 libchafa0 libsdl2-2.0-0 libspng0 libtinfo6 zlib1g; do
    [[ $depends == *"$library ("* ]] || fail "Depends lacks $library: $depends"
done
[ -n "$(dpkg-deb --field "$deb" Description | sed -n 2p)" ] || fail "no long description"

lintian --fail-on error "$deb" 2>"$scratch/lintian-errors" || fail "lintian: $(cat "$scratch/lintian-errors")"
tags=$(lintian -I --pedantic "$deb" 2>/dev/null) || fail "lintian -I --pedantic ended with $?"
[ -z "$tags" ] || fail "lintian -I --pedantic: $tags"

dpkg-deb --extract "$deb" "$scratch/unpacked"
"$scratch/unpacked/usr/games/brk2lnch-dat" help >/dev/null || fail "the packaged brk2lnch-dat does not run"
grep -q "/brk2lnch/brk2lnch-window\.so\$" <<<"$contents" || fail "the window's module is not in the package"
# The packaged launcher finds the window's module from /usr/games, and
# links no SDL itself.
! ldd "$scratch/unpacked/usr/games/brk2lnch" | grep -q libSDL2 || fail "the packaged brk2lnch links SDL"
help_stays_in_window "$scratch/unpacked/usr/games/brk2lnch" "$build/demo-game" "the packaged brk2lnch"
echo "$(basename "$deb") built, listed and lintian-clean"
