#!/usr/bin/env bash
# The frames of a scripted visit through every screen in the real window, under Xvfb: the visit
# of tests/app/tours/full_session.tour with a share saved from the first game-over screen. Prints
# the game's closing "window:" lines, then step by step the tour's late frames (gaps of more than
# 1.5 frame intervals), the longest of them and what the game logged meanwhile, so a frame made
# late by a screen opening, the shop's windows or the share shows as such (the tour's own "shot"
# steps are read back a frame later and written by a painter thread, off the frame loop).
#
# Usage: tools/measure-session.sh [build-dir=build/release] [runs=1]
#   LP_NUM_THREADS: software GL's rasterizer threads (unset: the game's 2)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-1}"
game="$(cd "$build" 2>/dev/null && pwd)/app/flonkit"
[ -x "$game" ] || { echo "measure-session: $game is missing (build it)" >&2; exit 2; }

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" measure-session

# The visit, with a press of the share button (and a second for the share to be written) once
# the first game-over screen has been photographed.
tour="$work/visit.tour"
awk '{ print } /^shot gameover.png/ && !done { print "press GameOverCanvas ShareButton"; print "wait 1"; done = 1 }' \
  "$root/tests/app/tours/full_session.tour" >"$tour"

echo "A visit through every screen ($(basename "$tour") from tests/app/tours/full_session.tour, with a share);" \
  "LP_NUM_THREADS=${LP_NUM_THREADS:-unset}; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
  rm -rf "$work/data" "$work/shots"
  mkdir -p "$work/shots"
  (cd "$work/shots" && SPDLOG_LEVEL=debug "$game" --tour "$tour" --data-dir "$work/data" >"$work/log" 2>&1) ||
    { echo "measure-session: the visit failed:" >&2; grep -v '^ALSA' "$work/log" >&2; exit 1; }
  echo
  echo "run $run:"
  grep -o 'window: [0-9]* frames.*\|window: [0-9.]* draw calls.*\|window: from frame.*\|share: .* written to.*' "$work/log" |
    sed 's/^/  /'
  echo "  late frames by tour step (line: step | late frames, first-last | longest | what the game logged in the step):"
  awk -v tour="$tour" '
    BEGIN { while ((getline l < tour) > 0) text[++n] = l }
    function flush() {
      if (late) printf "    %3s: %-40s | %4d, %5d-%-5d | %5.1f ms at %-5d | %s\n", step, text[step], late, first, last, worst, worstAt, logged
      late = 0; worst = 0; logged = ""
    }
    /\] \[debug\] tour: line / { flush(); step = $5; next }
    /\] \[debug\] window: frame [0-9]* late/ {
      if (!late) first = $5
      late++; last = $5
      if ($7 + 0 > worst) { worst = $7 + 0; worstAt = $5 }
      next
    }
    /^ALSA|Come back for more|\] \[info\] window: / { next }
    /\] \[(debug|info|warning|error)\] / { line = $0; sub(/^\[[^]]*\] \[[a-z]*\] /, "", line); logged = logged (logged ? "; " : "") line }
    END { flush() }
  ' "$work/log"
done
