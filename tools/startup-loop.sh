#!/usr/bin/env bash
# Starts the windowed game many times on one virtual X display and counts the runs that end
# badly: killed by a signal (an abort from the allocator, a segfault), a non-zero exit, or an
# allocator or sanitizer complaint in the output. The start-up is where the worker threads
# (textures, sounds, the audio device) run beside the first frames, so each run is short.
# The output of every bad run is kept for reading; a summary line ends the report.
#
# Usage: tools/startup-loop.sh [build-dir=build/release] [runs=100] [seconds=3] [jobs=1]
#   Run i plays `--autoplay --seed i --quit-after seconds`; FLONKIT_ARGS replaces those
#   arguments (e.g. FLONKIT_ARGS="--engine-demo"; the seed and time are still added).
#   LP_NUM_THREADS defaults to 1 (one rasterizer thread on software GL); set it to change that.
#   KEEP=dir keeps the bad runs' output there (default: a new folder under /tmp).
#   The exit status is the number of bad runs (at most 100).
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-100}"
seconds="${3:-3}"
jobs="${4:-1}"
game="$build/app/flonkit"
export LP_NUM_THREADS="${LP_NUM_THREADS:-1}"
export LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}"

for f in "$game" /usr/bin/Xvfb; do
  [ -x "$f" ] || { echo "startup-loop: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
keep="${KEEP:-$(mktemp -d /tmp/startup-loop.XXXXXX)}"
mkdir -p "$keep"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" startup-loop

# One run: prints "i status verdict" and keeps the output of a bad one.
one() {
  local i="$1" out="$work/run-$1.out" status verdict=ok
  # shellcheck disable=SC2086 # FLONKIT_ARGS is a list of words
  "$game" ${FLONKIT_ARGS:---autoplay} --seed "$i" --quit-after "$seconds" --data-dir "$work/data-$i" \
    >"$out" 2>&1
  status=$?
  if [ "$status" -gt 128 ]; then
    verdict="signal-$((status - 128))"
  elif [ "$status" -ne 0 ]; then
    verdict="exit-$status"
  elif grep -qE 'corrupted|double free|free\(\): |malloc\(\): |Sanitizer' "$out"; then
    verdict="complaint"
  fi
  [ "$verdict" = ok ] || cp "$out" "$keep/run-$i.out"
  rm -rf "$work/data-$i" "$out"
  echo "$i $status $verdict"
}
export -f one
export game seconds work keep

seq "$runs" | xargs -P "$jobs" -I{} bash -c 'one {}' >"$work/results"
sort -n "$work/results" | awk '$3 != "ok"'
bad="$(awk '$3 != "ok"' "$work/results" | wc -l)"
echo "startup-loop: $runs windowed start-ups of ${seconds} s (${FLONKIT_ARGS:---autoplay}, LP_NUM_THREADS=$LP_NUM_THREADS," \
  "SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-default}, $jobs at a time): $bad bad"
if [ "$bad" -eq 0 ]; then rmdir "$keep" 2>/dev/null; else echo "startup-loop: their output is in $keep"; fi
exit $((bad > 100 ? 100 : bad))
