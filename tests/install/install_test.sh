#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under two prefixes, then runs
# what was installed: both programs' help, and both manual pages through
# man, mandoc's lint and lexgrog. Needs no root.
# usage: install_test.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

installed_files=(bin/brk2lnch bin/brk2lnch-dat share/man/man6/brk2lnch.6.gz share/man/man6/brk2lnch-dat.6.gz
                 share/doc/brk2lnch/README.md share/doc/brk2lnch/changelog.gz share/doc/brk2lnch/copyright)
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
    out=$(cd "$game" && BRK2LNCH_HOST=window SDL_VIDEODRIVER=offscreen "$program" -? </dev/null) ||
        fail "brk2lnch -? in the window under $prefix ended with $?: $out"
    [[ $out == *"-skip : skips"* ]] || fail "brk2lnch -? in the window under $prefix printed: $out"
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
echo "installed under /usr and /opt/brk2lnch; help and manual pages fine"
