#!/usr/bin/env bash
# How many times the windowed game shades each pixel, screen by screen (--overdraw: the GL backend
# counts every fragment that passes the depth test, the overlay's included). For each screen:
# shadings per pixel shaded at all, and the shares of the window shaded 0, 1, 2 and 3 or more
# times. The counts are exact: they do not depend on the machine's load.
#   home   tools/tours/home.tour, from its "measure" step
#   run    the bot's runs with the HUD (--autoplay --seed 1), from its third second on
#   game over  tools/tours/gameover.tour, from its "measure" step
#   shop   tools/tours/shop.tour, from its "measure" step
# With BEFORE_BIN=path (another build of the game), each screen is measured with it too, for a
# before-and-after table.
#
# Usage: tools/measure-overdraw.sh [build-dir=build] [seconds=6]
#   FLONKIT_BIN=path overrides the game binary (default <build-dir>/app/flonkit)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-6}"
game="${FLONKIT_BIN:-$build/app/flonkit}"
tours="$root/tools/tours"

for f in "$game" ${BEFORE_BIN:+"$BEFORE_BIN"} /usr/bin/Xvfb; do
  [ -x "$f" ] || { echo "measure-overdraw: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" measure-overdraw

# Game seconds a tour takes to reach its screen, at most: the session runs this much longer.
lead=6

# One screen with binary $1: "per_pixel share0 share1 share2 share3" (shares in %).
measure() {
  local bin="$1" screen="$2" out="$work/out" args
  case "$screen" in
    home) args=(--tour "$tours/home.tour" --quit-after $((seconds + lead))) ;;
    run) args=(--autoplay --seed 1 --quit-after $((seconds + 2))) ;;
    gameover) args=(--tour "$tours/gameover.tour" --quit-after $((seconds + lead + 4))) ;;
    shop) args=(--tour "$tours/shop.tour" --quit-after $((seconds + lead))) ;;
  esac
  rm -rf "$work/data"
  "$bin" "${args[@]}" --overdraw --data-dir "$work/data" >"$out" 2>&1 || true
  # "... (N frames): P shadings per covered pixel; of the window A % shaded 0x, B % 1x, C % 2x, D % 3x or more"
  local pattern='s/.*overdraw \(.*\) (\([0-9]*\) frames): \([0-9.]*\) shadings .* window \([0-9.]*\) % shaded 0x, \([0-9.]*\) % 1x, \([0-9.]*\) % 2x, \([0-9.]*\) % 3x.*/\1|\2 \3 \4 \5 \6 \7/p'
  local lines
  if [ "$screen" = run ]; then
    lines="$(sed -n "$pattern" "$out" | grep '^this second' | tail -n +3)"
  else
    lines="$(sed -n "$pattern" "$out" | grep '^from frame' | tail -1)"
  fi
  [ -n "$lines" ] || { echo "measure-overdraw: no overdraw figures for $screen:" >&2; cat "$out" >&2; exit 1; }
  # Frame-weighted over the lines (the per-pixel figure is over covered pixels, which differ
  # little from second to second of one screen).
  cut -d'|' -f2 <<<"$lines" | awk '{ n += $1; p += $1 * $2; a += $1 * $3; b += $1 * $4; c += $1 * $5; d += $1 * $6 }
    END { printf "%.2f %.1f %.1f %.1f %.1f\n", p / n, a / n, b / n, c / n, d / n }'
}

echo "Overdraw of the windowed game at 540x960 (Xvfb $DISPLAY, software GL)"
printf "%-24s %22s %8s %8s %8s %8s\n" "" "shadings/covered px" "0x %" "1x %" "2x %" "3x+ %"
for screen in home run gameover shop; do
  for which in ${BEFORE_BIN:+before} now; do
    bin="$game"; [ "$which" = before ] && bin="$BEFORE_BIN"
    read -r per s0 s1 s2 s3 < <(measure "$bin" "$screen")
    printf "%-24s %22s %8s %8s %8s %8s\n" "$screen${BEFORE_BIN:+ ($which)}" "$per" "$s0" "$s1" "$s2" "$s3"
  done
done
