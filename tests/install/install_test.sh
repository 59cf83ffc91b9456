#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the build into a temporary DESTDIR under two prefixes, then runs
# what was installed: both programs' help, both manual pages through man,
# mandoc's lint and lexgrog; the desktop entry, the AppStream metadata and
# the icons through their validators; the programs' hardening through
# readelf. Needs no root.
# usage: install_test.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/window_help.sh"

installed_files=(bin/brk2lnch bin/brk2lnch-dat share/man/man6/brk2lnch.6.gz share/man/man6/brk2lnch-dat.6.gz
                 share/doc/brk2lnch/README.md share/doc/brk2lnch/changelog.gz share/doc/brk2lnch/copyright
                 share/applications/org.example.brk2lnch.desktop share/metainfo/org.example.brk2lnch.metainfo.xml
                 share/icons/hicolor/scalable/apps/brk2lnch.svg)
for size in 16 22 24 32 48 64 128 256; do
    installed_files+=("share/icons/hicolor/${size}x${size}/apps/brk2lnch.png")
done
for prefix in /usr /opt/brk2lnch; do
    root="$scratch/root-${prefix//\//_}"
    DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >/dev/null
    for file in "${installed_files[@]}"; do
        [ -f "$root$prefix/$file" ] || fail "$file is not installed under $prefix"
    done
    stray=$(find "$root" -type f | grep -v "^$root$prefix/" || true)
    [ -z "$stray" ] || fail "installed outside $prefix: $stray"
done
usr="$scratch/root-_usr/usr"
for prefix in /usr /opt/brk2lnch; do
    root="$scratch/root-${prefix//\//_}"
    [ -n "$(find "$root$prefix/lib" -path '*/brk2lnch/brk2lnch-window.so' -type f 2>/dev/null)" ] ||
        fail "the window's module is not installed under $prefix/lib"
done

out=$("$usr/bin/brk2lnch-dat" help) || fail "brk2lnch-dat help ended with $?"
[[ $out == *"pack NAMES.txt PICTURE.png -o FILE"* ]] || fail "brk2lnch-dat help printed: $out"

# The launcher reads its data file before its options, so -? runs in a
# game folder of the installed tool's making.
game="$scratch/game"
mkdir "$game"
"$usr/bin/brk2lnch-dat" pack "$source/demo/level_names.txt" "$build/demo/title.png" -o "$game/brk2lnch.dat" >/dev/null
out=$(cd "$game" && "$usr/bin/brk2lnch" -? </dev/null) || fail "brk2lnch -? ended with $?"
[[ $out == *"QKM Brakmoor launcher"*"-skip : skips"*"You can also use the mouse"* ]] || fail "brk2lnch -? printed: $out"
# SDL only in the window's module, which the installed launcher finds
# wherever the prefix put it.
! ldd "$usr/bin/brk2lnch" | grep -q libSDL2 || fail "brk2lnch links SDL: $(ldd "$usr/bin/brk2lnch")"
for prefix in /usr /opt/brk2lnch; do
    program="$scratch/root-${prefix//\//_}$prefix/bin/brk2lnch"
    help_stays_in_window "$program" "$game" "brk2lnch under $prefix"
done

for page in brk2lnch brk2lnch-dat; do
    file="$usr/share/man/man6/$page.6.gz"
    rendered=$(MANWIDTH=80 man --warnings -l "$file" 2>"$scratch/man-errors") || fail "man -l $page ended with $?"
    [ ! -s "$scratch/man-errors" ] || fail "man -l $page warned: $(cat "$scratch/man-errors")"
    for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
        grep -q "^$section" <<<"$rendered" || fail "$page has no $section section"
    done
    lint=$(mandoc -Tlint -Wall "$file" 2>&1) || fail "mandoc -Tlint $page: $lint"
    [ -z "$lint" ] || fail "mandoc -Tlint $page: $lint"
    summary=$(lexgrog "$file") || fail "lexgrog cannot read the NAME of $page"
    [[ $summary == *"\"$page - "* ]] || fail "lexgrog on $page: $summary"
done
desktop-file-validate "$usr/share/applications/org.example.brk2lnch.desktop" ||
    fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/org.example.brk2lnch.metainfo.xml" ||
    fail "appstreamcli refuses the metadata"
for size in 16 22 24 32 48 64 128 256; do
    kind=$(file -b "$usr/share/icons/hicolor/${size}x${size}/apps/brk2lnch.png")
    [[ $kind == "PNG image data, $size x $size,"* ]] || fail "the ${size}x${size} icon is $kind"
done
[[ $(file -b "$usr/share/icons/hicolor/scalable/apps/brk2lnch.svg") == "SVG Scalable Vector Graphics image"* ]] ||
    fail "the scalable icon is no SVG"

# Debian's hardening: bound at start, fortified functions, stack protector.
for program in brk2lnch brk2lnch-dat; do
    dynamic=$(readelf -d -W "$usr/bin/$program")
    grep -q "BIND_NOW" <<<"$dynamic" || fail "$program is not bound at start: $dynamic"
    symbols=$(readelf --dyn-syms -W "$usr/bin/$program")
    grep -q "__[a-z]*_chk@" <<<"$symbols" || fail "$program calls no fortified function"
    grep -q "__stack_chk_fail@" <<<"$symbols" || fail "$program has no stack protector"
done
echo "installed under /usr and /opt/brk2lnch; help, manual pages, entry, metadata, icons and hardening fine"
