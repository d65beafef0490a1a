#!/usr/bin/env bash
# Screenshots of the home screen, a run, the game-over screen and the shop from two builds, and
# how they differ pixel for pixel: for a change that must leave the picture as it was. Each screen
# is reached by a short tour, recorded once headless with the first build; both builds replay that
# recording in a window under Xvfb and photograph the same frame (a replay gives every frame the
# recorded length, so the pictures do not depend on the machine's speed). A build that does not
# replay the recording to its end state is said so: it plays differently.
#
# Usage: tools/compare-screens.sh BEFORE AFTER [out-dir]
#   BEFORE, AFTER: build folders (with app/flonkit) or flonkit binaries, e.g. of two worktrees
#   out-dir: where SCREEN-before.png, SCREEN-after.png and SCREEN-difference.png go (default:
#            a new folder under /tmp); the difference shows the "before" dimmed, changed pixels red
# Prints a line per screen: differing pixels and the largest channel difference (0..255).
# Exits 1 when any screen differs.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
binary_of() { if [ -d "$1" ]; then echo "$(cd "$1" && pwd)/app/flonkit"; else realpath "$1"; fi; }
[ $# -ge 2 ] || { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2; }
before="$(binary_of "$1")"
after="$(binary_of "$2")"
out="${3:-$(mktemp -d /tmp/compare-screens.XXXXXX)}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
diff_tool=""
for d in "$(dirname "$(dirname "$after")")" "$(dirname "$(dirname "$before")")" "$root/build/ci" "$root/build/release"; do
  [ -x "$d/tools/flonkit_image_diff" ] && { diff_tool="$d/tools/flonkit_image_diff"; break; }
done
for f in "$before" "$after" "$diff_tool" /usr/bin/Xvfb; do
  [ -n "$f" ] && [ -x "$f" ] && continue
  { echo "compare-screens: ${f:-flonkit_image_diff} is missing (build it)" >&2; exit 2; }
done

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" compare-screens

# Each screen's tour ends a little after the screen has come in; the photograph is taken
# half a second before its end.
tour() {
  echo "until HomeCanvas"
  echo "wait 1.2"
  case "$1" in
    run | gameover) printf 'press HomeCanvas PlayButton\nuntil InGameCanvas\nwait 1.0\ntap\n' ;;
    shop) printf 'press HomeCanvas ShopButton\nuntil ShopCanvas\nwait 1.0\n' ;;
  esac
  case "$1" in
    run) echo "wait 0.8" ;;
    gameover) printf 'fall\nuntil GameOverCanvas\nwait 1.2\n' ;;
  esac
}

differ=0
for screen in home run gameover shop; do
  tour "$screen" >"$work/$screen.tour"
  rm -rf "$work/data"
  "$before" --headless --tour "$work/$screen.tour" --record "$work/$screen.rec" --data-dir "$work/data" \
    >"$work/log" 2>&1 || { echo "compare-screens: the $screen tour failed:" >&2; cat "$work/log" >&2; exit 1; }
  frames="$(awk '$1 == "end" && $2 == "frames" { print $3 }' "$work/$screen.rec")"
  at="$(awk -v f="$frames" 'BEGIN { printf "%.3f", f / 120 - 0.5 }')"
  for build in before after; do
    rm -rf "$work/data"
    shot="$out/$screen-$build.png"
    rm -f "$shot"
    bin="$before"
    [ "$build" = after ] && bin="$after"
    "$bin" --replay "$work/$screen.rec" --screenshot "$shot" --screenshot-at "$at" --data-dir "$work/data" \
      >"$work/log" 2>&1 || { echo "$screen: the $build build did not replay the $screen tour to its end:" >&2;
                             grep -v '^ALSA' "$work/log" >&2; exit 1; }
    [ -s "$shot" ] || { echo "compare-screens: no screenshot of $screen from the $build build" >&2; exit 1; }
  done
  printf '%-9s ' "$screen:"
  "$diff_tool" "$out/$screen-before.png" "$out/$screen-after.png" "$out/$screen-difference.png" || differ=1
done
echo "pictures in $out"
exit "$differ"
