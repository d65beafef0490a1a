#!/usr/bin/env bash
# Whole-process figures of the windowed engine demo against the bare SDL2 + GL window
# (bench/bare_gl: 540x960, 120 fps, clears and presents only), side by side on one virtual X
# display under the same conditions: time to the first presented frame, CPU cores used, peak
# memory, frames per second and the game's draw calls per frame. Each program runs RUNS times,
# alternating; medians are shown with the ratios to the bare window and the goals: for the engine
# demo first frame within 1.3x, CPU within 1.5x and peak memory within 15 MiB; for the game 1.5x,
# 2x and 20 MiB at 120 fps.
#
# Usage: tools/measure-window.sh [build-dir=build] [seconds=10] [runs=3]
#   FLONKIT_BIN=path overrides the game binary (default <build-dir>/app/flonkit);
#   FLONKIT_ARGS="--autoplay --seed 1" measures the game played by the bot instead of the demo;
#   MEASURE_COLD=1 measures a first launch: both programs without Mesa's shader cache;
#   BARE_ARGS="--triangle" has the bare window draw its one shaded triangle (the floor of
#   compiling and drawing with any program).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-10}"
runs="${3:-3}"
bare="$build/bench/bare_gl"
game="${FLONKIT_BIN:-$build/app/flonkit}"
# What the game runs: the engine demo, or e.g. FLONKIT_ARGS="--autoplay --seed 1" for the game.
game_args="${FLONKIT_ARGS:---engine-demo}"
bare_args="${BARE_ARGS:-}"
timer=/usr/bin/time  # Debian's "time" package, for user/system CPU and the peak RSS
# A first launch compiles every shader afresh: Mesa keeps none between runs without its cache.
if [ "${MEASURE_COLD:-0}" = 1 ]; then export MESA_SHADER_CACHE_DISABLE=true; fi

for f in "$bare" "$game" "$timer" /usr/bin/Xvfb; do
  [ -x "$f" ] || { echo "measure-window: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" measure-window

# One run: "first_ms cores rss_kib fps draw_calls jit_ms longest_ms late" on stdout; the last four
# are the game's own (the bare window draws nothing; the game's debug log tells of software GL
# making machine code at the first frame's draws, and its summary of the steadiness of its frames).
measure() {
  local kind="$1" out="$work/out" tm="$work/time"
  if [ "$kind" = bare ]; then
    "$timer" -f "%U %S %e %M" -o "$tm" "$bare" $bare_args "$seconds" >"$out" 2>&1
  else
    SPDLOG_LEVEL="${SPDLOG_LEVEL:-debug}" "$timer" -f "%U %S %e %M" -o "$tm" "$game" $game_args \
      --quit-after "$seconds" --data-dir "$work/data" >"$out" 2>&1
  fi
  local first fps calls=0
  first="$(grep -o 'first frame presented after [0-9.]*' "$out" | head -1 | awk '{print $5}')"
  if [ "$kind" = bare ]; then
    fps="$(sed -n 's/.*(\([0-9.]*\) fps).*/\1/p' "$out" | head -1)"
  else
    # Frames over the game seconds they covered (game time runs with the wall clock here).
    # (the demo prints "N frames, S s of game time", the game a JSON line with "frames" and "sim_seconds")
    fps="$( { sed -n 's/.* \([0-9]*\) frames, \([0-9.]*\) s of game time.*/\1 \2/p' "$out";
              sed -n 's/.*"frames":\([0-9]*\),"sim_seconds":\([0-9.]*\).*/\1 \2/p' "$out"; } | head -1 |
      awk '{ if ($2 > 0) printf "%.1f", $1 / $2 }')"
  fi
  [ "$kind" = bare ] || calls="$(sed -n 's/.*window: \([0-9.]*\) draw calls per frame.*/\1/p' "$out" | head -1)"
  [ -n "$first" ] && [ -n "$fps" ] && [ -n "$calls" ] ||
    { echo "measure-window: no figures from $kind:" >&2; cat "$out" >&2; exit 1; }
  local jit longest late
  jit="$(sed -n 's/.*first drawn at frame 1: \([0-9.]*\) ms.*/\1/p' "$out" | awk '{ t += $1 } END { printf "%.1f", t }')"
  longest="$(sed -n 's/.*longest gap \([0-9.]*\) ms.*/\1/p' "$out" | head -1)"
  late="$(sed -n 's/.* frames, \([0-9]*\) late.*/\1/p' "$out" | head -1)"
  awk -v first="$first" -v fps="$fps" -v calls="$calls" -v jit="$jit" -v longest="${longest:-0}" -v late="${late:-0}" \
    '{ printf "%s %.3f %d %s %s %s %s %s\n", first, ($1 + $2) / $3, $4, fps, calls, jit, longest, late }' "$tm"
}

for i in $(seq "$runs"); do
  measure bare >>"$work/bare"
  measure game >>"$work/game"
done

median() {  # column $1 of file $2
  awk -v c="$1" '{print $c}' "$2" | sort -g |
    awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

if [[ "$game_args" == *--engine-demo* ]]; then
  what="Engine demo"; goal_first=1.3; goal_cpu=1.5; goal_mem=15
else
  what="Game"; goal_first=1.5; goal_cpu=2.0; goal_mem=20
fi
# A first launch may take twice the bare window's first frame, either program's shaders compiled afresh.
if [ "${MEASURE_COLD:-0}" = 1 ]; then goal_first=$([[ "$game_args" == *--engine-demo* ]] && echo 1.3 || echo 2.0); fi
echo "$what vs bare GL window, $runs runs of $seconds s each, alternating; medians"
echo "(Xvfb $DISPLAY 540x960x24, software GL; LP_NUM_THREADS=${LP_NUM_THREADS:-unset: bare_gl one per core, flonkit 2}," \
  "SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-default}; shader cache $([ "${MEASURE_COLD:-0}" = 1 ] && echo "off (cold)" || echo warm);" \
  "$(nproc) cores)"
printf "%-24s %12s %12s %10s %10s %11s\n" "" "first frame" "CPU cores" "peak RSS" "fps" "draw calls"
for kind in bare game; do
  label=$([ "$kind" = bare ] && echo "bare_gl $bare_args" || echo "flonkit $game_args")
  printf "%-24s %9.1f ms %12.3f %6.1f MiB %10.1f %11.1f\n" "$label" "$(median 1 "$work/$kind")" \
    "$(median 2 "$work/$kind")" "$(awk -v k="$(median 3 "$work/$kind")" 'BEGIN{print k / 1024}')" \
    "$(median 4 "$work/$kind")" "$(median 5 "$work/$kind")"
done
awk -v bf="$(median 1 "$work/bare")" -v gf="$(median 1 "$work/game")" \
    -v bc="$(median 2 "$work/bare")" -v gc="$(median 2 "$work/game")" \
    -v bm="$(median 3 "$work/bare")" -v gm="$(median 3 "$work/game")" \
    -v f="$goal_first" -v c="$goal_cpu" -v m="$goal_mem" 'BEGIN {
  ff = gf / bf; cc = gc / bc; mm = (gm - bm) / 1024
  printf "%-24s %10.2fx %11.2fx %+6.1f MiB\n", "flonkit / bare", ff, cc, mm
  printf "%-24s %10.2fx %11.2fx %+6.0f MiB\n", "goal (at most)", f, c, m
  printf "%-24s %11s %12s %10s\n", "", (ff <= f ? "met" : "MISSED"), (cc <= c ? "met" : "MISSED"),
    (mm <= m ? "met" : "MISSED")
}'
awk -v bf="$(median 1 "$work/bare")" -v gf="$(median 1 "$work/game")" -v j="$(median 6 "$work/game")" \
    -v f="$goal_first" -v l="$(median 7 "$work/game")" -v n="$(median 8 "$work/game")" 'BEGIN {
  printf "of the first frame, software GL making machine code at its draws: %.1f ms; the rest: %.1f ms = %.2fx bare (%s)\n",
    j, gf - j, (gf - j) / bf, ((gf - j) / bf <= f ? "met" : "MISSED")
  printf "longest gap between frames (after the second): %.1f ms; frames late (over 1.5 intervals): %s\n", l, n
}'
echo
echo "Each run (first ms, cores, RSS KiB, fps, draw calls per frame; flonkit also machine code in its first frame ms," \
  "longest gap ms, late frames):"
paste -d' ' <(sed 's/^/bare /' "$work/bare") <(sed 's/^/| flonkit /' "$work/game")
