#!/usr/bin/env bash
# `cmake --install` into a fresh prefix gives a game that runs from there: the program, its
# menu entry (valid for the desktop) and the ball's icon in every size the icon theme looks
# in; the installed program plays headless from another folder with a bare environment and
# does not look in the build for anything.
set -euo pipefail
build="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$1"; [ -n "${2:-}" ] && cat "$2"; exit 1; }

cmake --install "$build" --prefix "$dir/prefix" > "$dir/install.log" || fail "cmake --install failed" "$dir/install.log"
game="$dir/prefix/bin/flonkit"
[ -x "$game" ] || fail "no bin/flonkit after the install" "$dir/install.log"

entry="$dir/prefix/share/applications/flonkit.desktop"
[ -f "$entry" ] || fail "no share/applications/flonkit.desktop"
desktop-file-validate "$entry" > "$dir/validate.log" 2>&1 || fail "the menu entry does not validate" "$dir/validate.log"
grep -qx "Icon=flonkit" "$entry" || fail "the menu entry names another icon"
grep -qx "Exec=flonkit" "$entry" || fail "the menu entry starts another program"

for size in 16 32 48 64 128 256; do
  icon="$dir/prefix/share/icons/hicolor/${size}x${size}/apps/flonkit.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height (big-endian, bytes 16..23).
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# Nothing of the build is linked in by path.
if readelf -d "$game" | grep -E "RPATH|RUNPATH" | grep -q "$build"; then fail "the installed game looks in the build for libraries"; fi

mkdir "$dir/home"
(cd "$dir/home" && env -i HOME="$dir/home" PATH=/usr/bin:/bin "$game" --headless --autoplay --runs 2 --seed 1 \
  --data-dir "$dir/data" > "$dir/out" 2> "$dir/err") || fail "the installed game failed" "$dir/err"
grep -q '"runs":2' "$dir/out" || fail "the installed game did not play its two runs" "$dir/out"
