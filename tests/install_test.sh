#!/bin/sh
# Installs the build into a fresh prefix, as the README says, and checks what lands there: the
# program finds its data there and runs, the manual page names that data folder, and the menu
# entry and its icon are in place.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
fail() { echo "install test: $*" >&2; exit 1; }
for file in bin/zebprimer share/zebprimer/ZEBFONT.BIN share/zebprimer/C6PGTBL.COL \
    share/man/man6/zebprimer.6 share/applications/zebprimer.desktop \
    share/icons/hicolor/128x128/apps/zebprimer.png; do
    [ -s "$prefix/$file" ] || fail "$file is missing"
done
grep -q "^\.I $prefix/share/zebprimer/\$" "$prefix/share/man/man6/zebprimer.6" ||
    fail "the manual page does not name $prefix/share/zebprimer"
if grep -q '@ZEB_' "$prefix/share/man/man6/zebprimer.6"; then fail "the manual page has a name left unfilled"; fi
cd "$prefix"
printf 'until About this course within 60\n' |
    "$prefix/bin/zebprimer" --script - --printer none > /dev/null || fail "the installed program did not run"
echo "installed and ran from $prefix"
