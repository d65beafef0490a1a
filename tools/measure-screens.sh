#!/usr/bin/env bash
# Whole-process figures of the windowed game on each of its screens against the bare SDL2 + GL
# window (bench/bare_gl: 540x960 at 120 fps, clear and present only), side by side on one virtual
# X display: every case runs RUNS times, the cases alternating, and the medians are shown with
# the goals. The cases:
#   bare_gl            the bare window
#   bare_gl +1 layer   the same blending one translucent quad over the whole window: the floor
#                      a full-window layer (the sky, a dark panel, a fade) sets on this GL
#   home               the home screen (tools/tours/home.tour)
#   run                the bot's runs with the HUD (--autoplay --seed 1)
#   run, no screens    the same with --hide-screens: the screens work but are not drawn
#   game over          the game-over screen (tools/tours/gameover.tour)
#   shop               the shop (tools/tours/shop.tour)
#   ..., no screens    home, game over and shop with --hide-screens: what the screen's drawing adds
# then, with a cold shader cache (MESA_SHADER_CACHE_DISABLE=true), bare_gl, bare_gl drawing one
# triangle (the floor of compiling any program) and the home screen once more for their first
# presented frame.
#
# The figures: the first presented frame; CPU cores of the whole process (user + system over
# elapsed, from launch to exit); peak RSS; and, from the game's closing "window:" lines, over the
# screen alone (a tour's figures start at its "measure" step, the runs' at their first frame):
# CPU cores, frames per second, late frames (gaps over 1.5 frame intervals), the longest gap and
# draw calls per frame; and of the game's first frame, the part software GL spent making machine
# code at its draws (from the game's debug log). Goals: 120 fps on each screen; the HUD at most 15 % more CPU than the run
# without screens; the first frame within 1.5x the bare window's, within 2x with a cold cache.
#
# Usage: tools/measure-screens.sh [build-dir=build/release] [seconds=10] [runs=3]
#   seconds: how long each case is measured (a tour first walks to its screen)
#   LP_NUM_THREADS: software GL's rasterizer threads (unset: bare_gl one per core, the game 2)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
seconds="${2:-10}"
runs="${3:-3}"
bare="$build/bench/bare_gl"
game="$build/app/flonkit"
tours="$root/tools/tours"
timer=/usr/bin/time  # Debian's "time" package, for user/system CPU and the peak RSS

for f in "$bare" "$game" "$timer" /usr/bin/Xvfb; do
  [ -x "$f" ] || { echo "measure-screens: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" measure-screens

# Game seconds a tour takes to reach its screen and finish its entrance, at most: the session
# runs this much longer than the stretch it measures.
lead=12
# name|how to run it (bare_gl arguments, or the game's beyond --quit-after and --data-dir)
cases=(
  "bare|bare:"
  "layer|bare:--layers 1"
  "home|game:--tour $tours/home.tour"
  "run|game:--autoplay --seed 1"
  "hidden|game:--autoplay --seed 1 --hide-screens"
  "gameover|game:--tour $tours/gameover.tour"
  "shop|game:--tour $tours/shop.tour"
  "home-hidden|game:--tour $tours/home.tour --hide-screens"
  "gameover-hidden|game:--tour $tours/gameover.tour --hide-screens"
  "shop-hidden|game:--tour $tours/shop.tour --hide-screens"
)
shown=(bare layer home home-hidden run hidden gameover gameover-hidden shop shop-hidden bare-cold triangle-cold home-cold)
label() {
  case "$1" in
    bare) echo "bare_gl" ;; layer) echo "bare_gl +1 layer" ;; home) echo "home" ;; run) echo "run (HUD)" ;;
    hidden) echo "run, no screens" ;; gameover) echo "game over" ;; shop) echo "shop" ;;
    home-hidden) echo "home, no screens" ;; gameover-hidden) echo "game over, no screens" ;;
    shop-hidden) echo "shop, no screens" ;; bare-cold) echo "bare_gl, cold cache" ;;
    triangle-cold) echo "bare_gl +triangle, cold" ;; home-cold) echo "home, cold cache" ;;
  esac
}

# One run of case $1 ("name|kind:args") for $2 seconds: appends to $work/<name>
# "first_ms process_cores rss_kib screen_cores fps late longest_ms draw_calls jit_ms".
measure() {
  local name="${1%%|*}" how="${1#*|}" secs="$2" out="$work/out" tm="$work/time"
  local kind="${how%%:*}" args="${how#*:}"
  if [ "$kind" = bare ]; then
    # shellcheck disable=SC2086 # the arguments are words
    "$timer" -f "%U %S %e %M" -o "$tm" "$bare" "$secs" $args >"$out" 2>&1
  else
    local total="$secs"
    [[ "$args" == *--tour* ]] && total=$((secs + lead))
    rm -rf "$work/data"
    # shellcheck disable=SC2086
    SPDLOG_LEVEL=debug "$timer" -f "%U %S %e %M" -o "$tm" "$game" $args --quit-after "$total" \
      --data-dir "$work/data" >"$out" 2>&1
  fi
  local first fps late longest calls=0 cores='' jit=0
  first="$(grep -o 'first frame presented after [0-9.]*' "$out" | head -1 | awk '{print $5}')"
  if [ "$kind" = bare ]; then
    fps="$(sed -n 's/.*(\([0-9.]*\) fps).*/\1/p' "$out" | head -1)"
    read -r late longest < <(sed -n 's/^late frames \([0-9]*\), longest gap \([0-9.]*\) ms.*/\1 \2/p' "$out")
    cores="$(sed -n 's/^cpu cores used \([0-9.]*\).*/\1/p' "$out")"
  else
    read -r late longest < <(sed -n 's/.*window: [0-9]* frames, \([0-9]*\) late .*longest gap \([0-9.]*\) ms.*/\1 \2/p' "$out")
    calls="$(sed -n 's/.*window: \([0-9.]*\) draw calls per frame.*/\1/p' "$out" | head -1)"
    read -r fps cores < <(sed -n 's/.*window: from frame [0-9]*, \([0-9.]*\) frames per second and \([0-9.]*\) CPU cores.*/\1 \2/p' "$out")
    jit="$(sed -n 's/.*first drawn at frame 1: \([0-9.]*\) ms.*/\1/p' "$out" | awk '{ t += $1 } END { printf "%.1f", t }')"
  fi
  [ -n "$first" ] && [ -n "$fps" ] && [ -n "${late:-}" ] && [ -n "$calls" ] && [ -n "$cores" ] ||
    { echo "measure-screens: no figures from $name:" >&2; cat "$out" >&2; exit 1; }
  awk -v first="$first" -v c="$cores" -v fps="$fps" -v late="$late" -v longest="$longest" -v calls="$calls" \
    -v jit="$jit" '{ printf "%s %.3f %d %s %s %s %s %s %s\n", first, ($1 + $2) / $3, $4, c, fps, late, longest, calls, jit }' "$tm" \
    >>"$work/$name"
}

for _ in $(seq "$runs"); do
  for c in "${cases[@]}"; do measure "$c" "$seconds"; done
  MESA_SHADER_CACHE_DISABLE=true measure "bare-cold|bare:" 2
  MESA_SHADER_CACHE_DISABLE=true measure "triangle-cold|bare:--triangle" 2
  MESA_SHADER_CACHE_DISABLE=true measure "home-cold|game:" 2  # the game opens on its home screen
done

median() {  # column $1 of file $2
  awk -v c="$1" '{print $c}' "$2" | sort -g |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
m() { median "$2" "$work/$1"; }

echo "The game's screens vs the bare GL window: $runs runs of $seconds s each, alternating; medians"
echo "(Xvfb $DISPLAY 540x960x24, software GL; LP_NUM_THREADS=${LP_NUM_THREADS:-unset: bare_gl one per core, flonkit 2};" \
  "$(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg))"
printf "%-24s %9s %8s %9s %8s %7s %6s %8s %7s %7s\n" "" "first ms" "cores" "RSS MiB" "screen" "fps" "late" "longest" "draws" "JIT ms"
printf "%-24s %9s %8s %9s %8s %7s %6s %8s %7s %7s\n" "" "" "process" "" "cores" "" "" "gap ms" "/frame" "1st frame"
for name in "${shown[@]}"; do
  printf "%-24s %9.1f %8.3f %9.1f %8.2f %7.1f %6s %8.1f %7.1f %7.1f\n" "$(label "$name")" "$(m "$name" 1)" "$(m "$name" 2)" \
    "$(awk -v k="$(m "$name" 3)" 'BEGIN { print k / 1024 }')" "$(m "$name" 4)" "$(m "$name" 5)" "$(m "$name" 6)" \
    "$(m "$name" 7)" "$(m "$name" 8)" "$(m "$name" 9)"
done
echo
awk -v bf="$(m bare 1)" -v hf="$(m home 1)" -v bc="$(m bare-cold 1)" -v hc="$(m home-cold 1)" \
    -v run="$(m run 4)" -v hid="$(m hidden 4)" \
    -v fh="$(m home 5)" -v fr="$(m run 5)" -v fg="$(m gameover 5)" -v fs="$(m shop 5)" '
function ok(met) { return met ? "met" : "MISSED" }
BEGIN {
  printf "first frame, warm:   home / bare %.2fx (goal at most 1.5x: %s)\n", hf / bf, ok(hf / bf <= 1.5)
  printf "first frame, cold:   home / bare %.2fx (goal at most 2x: %s)\n", hc / bc, ok(hc / bc <= 2)
  printf "HUD CPU:             run / run without screens %+.1f %% (goal at most +15 %%: %s)\n",
    (run / hid - 1) * 100, ok(run / hid <= 1.15)
  printf "120 fps (119 or more): home %.1f %s, run %.1f %s, game over %.1f %s, shop %.1f %s\n",
    fh, ok(fh >= 119), fr, ok(fr >= 119), fg, ok(fg >= 119), fs, ok(fs >= 119)
}'
echo
echo "Each run (first ms, process cores, RSS KiB, screen cores, fps, late, longest gap ms, draw calls, JIT ms):"
for name in "${shown[@]}"; do
  sed "s/^/$(label "$name"): /" "$work/$name"
done
