#!/usr/bin/env bash
# What the software GL alone allows for a screen's picture: the game visits the screen once under
# apitrace, recording every GL call; glretrace then replays those calls as fast as it goes, with
# nothing of the game around them (the same pixels, shaders, draws and uploads), and the game
# visits the screen again. Both at the game's own rasterizer threads (two unless LP_NUM_THREADS is
# set), on one virtual X display of 540x960, alternating for RUNS rounds, medians shown.
#
# The replay's figures are for the screen alone: glretrace presents through a GL it loads itself,
# so they are the difference between replaying the whole trace and replaying it up to the frame
# where the game's figures start (a tour's "measure" step; a run's first frame), in frames, wall
# seconds and CPU seconds. If the replay's frames per second is under the goal, the GL sets a
# floor above the goal for that picture; what the game spends beyond the replay is its own part.
#
# Usage: tools/measure-gl-floor.sh [build-dir=build/release] [screen=shop] [seconds=8] [runs=3]
#   screen: a tour of tools/tours (home, shop, gameover, moregames) or "run" (the bot, seed 1)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
screen="${2:-shop}"
seconds="${3:-8}"
runs="${4:-3}"
game="$build/app/flonkit"
timer=/usr/bin/time
if ! command -v glretrace >/dev/null; then
  echo "Installing apitrace, for the replay of the game's GL calls..." >&2
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends apitrace >&2
fi
for f in "$game" "$timer" /usr/bin/Xvfb; do
  [ -e "$f" ] || { echo "measure-gl-floor: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done
if [ "$screen" = run ]; then
  visit=(--autoplay --seed 1)
else
  [ -f "$root/tools/tours/$screen.tour" ] || { echo "measure-gl-floor: no tour tools/tours/$screen.tour" >&2; exit 2; }
  visit=(--tour "$root/tools/tours/$screen.tour")
fi

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" measure-gl-floor
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
total=$((seconds + 4))  # a tour walks to its screen first

# The game's figures from its closing lines: "first_frame frames fps late draws".
game_figures() {
  awk '/window: [0-9]+ frames, [0-9]+ late/ { late = $6 }
       /window: from frame/ { from = $6; sub(",", "", from); fps = $7 }
       /window: [0-9.]+ draw calls per frame/ { draws = $4 }
       END { printf "%d %s %s %s\n", from, fps, late, draws }' "$1"
}
echo "Recording the game's GL calls on $screen..." >&2
rm -rf "$work/data"
apitrace trace -o "$work/all.trace" "$game" "${visit[@]}" --quit-after "$total" --data-dir "$work/data" \
  >"$work/trace.out" 2>&1 || { echo "measure-gl-floor: tracing failed:" >&2; cat "$work/trace.out" >&2; exit 1; }
read -r from _ <<<"$(game_figures "$work/trace.out")"
[ "$from" -gt 0 ] || from=1
apitrace trim --frames="0-$((from - 1))" -o "$work/start.trace" "$work/all.trace" >/dev/null 2>&1

replay() {  # "frames seconds cpu_s" of one replay of the trace $1
  "$timer" -f "%U %S" -o "$work/time" glretrace --benchmark "$1" >"$work/replay.out" 2>&1 ||
    { echo "measure-gl-floor: replaying $1 failed:" >&2; cat "$work/replay.out" >&2; exit 1; }
  local frames secs
  read -r frames secs < <(sed -n 's/^Rendered \([0-9]*\) frames in \([0-9.]*\) secs.*/\1 \2/p' "$work/replay.out")
  awk -v f="$frames" -v s="$secs" '{ printf "%d %s %.3f\n", f, s, $1 + $2 }' "$work/time"
}
for r in $(seq "$runs"); do
  echo "Round $r of $runs..." >&2
  read -r fa sa ca <<<"$(replay "$work/all.trace")"
  read -r fs ss cs <<<"$(replay "$work/start.trace")"
  awk -v f=$((fa - fs)) -v s="$sa" -v t="$ss" -v c="$ca" -v d="$cs" \
    'BEGIN { printf "%.1f %.2f\n", f / (s - t), (c - d) / f * 1000 }' >>"$work/replay"
  rm -rf "$work/data"
  "$timer" -f "%U %S" -o "$work/time" "$game" "${visit[@]}" --quit-after "$total" --data-dir "$work/data" >"$work/game.out" 2>&1
  read -r _ fps late draws <<<"$(game_figures "$work/game.out")"
  echo "$fps $late $draws" >>"$work/game"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
col() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }
echo "The $screen screen against its own GL calls replayed: $runs rounds, medians (Xvfb 540x960, Mesa llvmpipe,"
echo "LP_NUM_THREADS=$LP_NUM_THREADS; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg))"
echo
echo "| | frames per second | CPU per frame | late frames | draw calls per frame |"
echo "|---|---|---|---|---|"
echo "| the game | $(col game 1) | – | $(col game 2) | $(col game 3) |"
echo "| its GL calls replayed (the GL alone) | $(col replay 1) | $(col replay 2) ms | – | $(col game 3) |"
echo
echo "Each round: game (fps, late, draws), replay (fps, CPU ms per frame):"
paste -d' ' "$work/game" "$work/replay"
