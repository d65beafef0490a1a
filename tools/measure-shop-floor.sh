#!/usr/bin/env bash
# The shop's frames per second against the floor software GL sets for the pixels it shades, side
# by side on one virtual X display. First the shop's overdraw is counted (--overdraw, exact: it
# does not depend on the machine's load): its shadings per covered pixel times the share of the
# window covered is how many full-window layers it shades. Then, RUNS times, alternating:
#   shop               the windowed game in the shop (tools/tours/shop.tour, from its "measure"
#                      step): frames per second, late frames, the longest gap, draw calls
#   floor              bench/bare_gl blending that many full-window layers, each fragment one
#                      texture fetch, at 540x960 and the game's rasterizer threads (2), paced at
#                      120 fps as the game is: whether the fill alone holds 120
#   floor, unpaced     the same as fast as it goes: the most frames per second that fill allows
# Medians are printed. The floor leaves out everything but the fill (no world shading, no rounded
# corners, no game), so the shop's distance from it is what the game's own drawing costs.
#
# Usage: tools/measure-shop-floor.sh [build-dir=build/release] [seconds=6] [runs=3]
#   FLONKIT_BIN=path overrides the game binary; BEFORE_BIN=path adds the shop of another build
#   (its own overdraw and floor too), for a before-and-after table.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
seconds="${2:-6}"
runs="${3:-3}"
game="${FLONKIT_BIN:-$build/app/flonkit}"
bare="$build/bench/bare_gl"
tours="$root/tools/tours"

for f in "$game" "$bare" ${BEFORE_BIN:+"$BEFORE_BIN"} /usr/bin/Xvfb; do
  [ -x "$f" ] || { echo "measure-shop-floor: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" measure-shop-floor

lead=6  # game seconds the tour takes to reach the shop and finish its entrance, at most

# Full-window layers the shop of binary $1 shades: shadings per covered pixel x covered share.
layers_of() {
  rm -rf "$work/data"
  "$1" --tour "$tours/shop.tour" --quit-after $((lead + 2)) --overdraw --data-dir "$work/data" >"$work/out" 2>&1 || true
  local line
  line="$(grep 'overdraw from frame' "$work/out" | tail -1)"
  [ -n "$line" ] || { echo "measure-shop-floor: no overdraw figures:" >&2; cat "$work/out" >&2; exit 1; }
  sed -n 's/.*: \([0-9.]*\) shadings per covered pixel; of the window \([0-9.]*\) % shaded 0x.*/\1 \2/p' <<<"$line" |
    awk '{ printf "%.2f\n", $1 * (100 - $2) / 100 }'
}

# One shop session of binary $1: "fps late longest draws".
shop() {
  rm -rf "$work/data"
  "$1" --tour "$tours/shop.tour" --quit-after $((seconds + lead)) --data-dir "$work/data" >"$work/out" 2>&1 || true
  local fps late longest draws
  fps="$(sed -n 's/.*window: from frame [0-9]*, \([0-9.]*\) frames per second.*/\1/p' "$work/out" | tail -1)"
  late="$(sed -n 's/.*window: [0-9]* frames, \([0-9]*\) late.*longest gap \([0-9.]*\) ms.*/\1 \2/p' "$work/out" | tail -1)"
  draws="$(sed -n 's/.*window: \([0-9.]*\) draw calls per frame.*/\1/p' "$work/out" | tail -1)"
  [ -n "$fps" ] || { echo "measure-shop-floor: the shop gave no window figures:" >&2; cat "$work/out" >&2; exit 1; }
  echo "$fps $late $draws"
}

# bare_gl with arguments: "fps late longest".
floor() {
  LP_NUM_THREADS=2 "$bare" "$seconds" "$@" >"$work/bare" 2>&1
  local fps late
  fps="$(sed -n 's/.*(\([0-9.]*\) fps).*/\1/p' "$work/bare")"
  late="$(sed -n 's/late frames \([0-9]*\), longest gap \([0-9.]*\) ms/\1 \2/p' "$work/bare")"
  echo "$fps $late -"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A layers
which=(now)
[ -n "${BEFORE_BIN:-}" ] && which=(before now)
for w in "${which[@]}"; do
  bin="$game"; [ "$w" = before ] && bin="$BEFORE_BIN"
  layers[$w]="$(layers_of "$bin")"
done

declare -A results
for ((r = 0; r < runs; r++)); do
  for w in "${which[@]}"; do
    bin="$game"; [ "$w" = before ] && bin="$BEFORE_BIN"
    results["$w shop"]+="$(shop "$bin")"$'\n'
    results["$w floor"]+="$(floor --layers "${layers[$w]}" --textured)"$'\n'
    results["$w unpaced"]+="$(floor --layers "${layers[$w]}" --textured --unpaced)"$'\n'
  done
done

echo "The shop against the floor of its fill: 540x960 under Xvfb $DISPLAY, software GL, medians of $runs runs of ${seconds} s"
printf "%-34s %8s %8s %12s %8s\n" "" "fps" "late" "longest ms" "draws"
for w in "${which[@]}"; do
  tag=""; [ -n "${BEFORE_BIN:-}" ] && tag=" ($w)"
  for kind in shop floor unpaced; do
    case "$kind" in
      shop) name="shop$tag, ${layers[$w]} layers" ;;
      floor) name="floor: bare_gl --layers ${layers[$w]}" ;;
      unpaced) name="floor, unpaced" ;;
    esac
    rows="${results["$w $kind"]}"
    printf "%-34s %8s %8s %12s %8s\n" "$name" \
      "$(awk 'NF { print $1 }' <<<"$rows" | median)" "$(awk 'NF { print $2 }' <<<"$rows" | median)" \
      "$(awk 'NF { print $3 }' <<<"$rows" | median)" "$(awk 'NF { print $4 }' <<<"$rows" | head -1)"
  done
done
