#!/bin/sh
# Installs the build into a fresh prefix, as the README says, and checks what lands there: the
# program finds its data there and runs, the manual page names that data folder, the menu
# entry starts the installed program by its full path (quoted where the path needs it), and
# the icon is there at each size of the icon theme.
set -eu
build=$1
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
prefix=$top/usr
cmake --install "$build" --prefix "$prefix" > /dev/null
fail() { echo "install test: $*" >&2; exit 1; }
for file in bin/zebprimer share/zebprimer/ZEBFONT.BIN share/zebprimer/C6PGTBL.COL \
    share/man/man6/zebprimer.6 share/applications/zebprimer.desktop; do
    [ -s "$prefix/$file" ] || fail "$file is missing"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/zebprimer.png
    [ -s "$icon" ] || fail "the ${size}x$size icon is missing"
    # The PNG header's width and height (bytes 17 to 24, big-endian).
    dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4, $7 * 256 + $8 }')
    [ "$dimensions" = "$size $size" ] || fail "the ${size}x$size icon is $dimensions pixels"
done
entry=$prefix/share/applications/zebprimer.desktop
grep -qx "Exec=$prefix/bin/zebprimer --host window --continue" "$entry" ||
    fail "the desktop entry does not start $prefix/bin/zebprimer: $(grep '^Exec=' "$entry" | head -1)"
grep -qx "Exec=$prefix/bin/zebprimer --host window" "$entry" || fail "the entry's action does not start the program"
grep -qx "TryExec=$prefix/bin/zebprimer" "$entry" || fail "the desktop entry has no TryExec"
if grep -q '@ZEB_' "$entry"; then fail "the desktop entry has a name left unfilled"; fi
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry" || fail "the entry is not valid"; fi
grep -q "^\.I $prefix/share/zebprimer/\$" "$prefix/share/man/man6/zebprimer.6" ||
    fail "the manual page does not name $prefix/share/zebprimer"
if grep -q '@ZEB_' "$prefix/share/man/man6/zebprimer.6"; then fail "the manual page has a name left unfilled"; fi
# A prefix with a blank and a dollar sign: the Exec key quotes the path and escapes the dollar.
odd="$top/my \$games"
cmake --install "$build" --prefix "$odd" > /dev/null
grep -qxF "Exec=\"$top/my \\\\\$games/bin/zebprimer\" --host window --continue" "$odd/share/applications/zebprimer.desktop" ||
    fail "the entry under a prefix with a blank: $(grep '^Exec=' "$odd/share/applications/zebprimer.desktop" | head -1)"
cd "$prefix"
printf 'until About this course within 60\n' |
    "$prefix/bin/zebprimer" --script - --printer none > /dev/null || fail "the installed program did not run"
echo "installed and ran from $prefix"
