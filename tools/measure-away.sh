#!/usr/bin/env bash
# CPU of the windowed game (played by the bot) over S seconds with its window visible, then S
# seconds with it away, on a virtual X display: "hide" unmaps the window, "minimise" iconifies
# it through a window manager (openbox, which tools/install-deps.sh does not install).
#
# Usage: tools/measure-away.sh [build-dir=build/release] [seconds=10] [hide|minimise]
#   FLONKIT_BIN=path overrides the game binary (default <build-dir>/app/flonkit).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
seconds="${2:-10}"
how="${3:-hide}"
game="${FLONKIT_BIN:-$build/app/flonkit}"
tools=("$game" /usr/bin/Xvfb /usr/bin/xdotool)
[ "$how" = minimise ] && tools+=(/usr/bin/openbox)
for f in "${tools[@]}"; do
  [ -x "$f" ] || { echo "measure-away: $f is missing" >&2; exit 2; }
done

work="$(mktemp -d)"
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
display=97
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 540x960x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
if [ "$how" = minimise ]; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
fi

"$game" --autoplay --seed 1 --data-dir "$work/data" >"$work/out" 2>"$work/log" &
game_pid=$!
pids+=("$game_pid")
for _ in $(seq 200); do grep -q "first frame presented" "$work/log" && break; sleep 0.05; done
window="$(xdotool search --name '^Flonkit$' | head -n 1)"
[ -n "$window" ] || { echo "measure-away: no window" >&2; cat "$work/log" >&2; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }  # user + system, in clock ticks
sleep 1
a=$(ticks); sleep "$seconds"; b=$(ticks)
if [ "$how" = minimise ]; then xdotool windowminimize "$window"; else xdotool windowunmap "$window"; fi
sleep 1
c=$(ticks); sleep "$seconds"; d=$(ticks)
xdotool windowmap "$window"
sleep 0.5
kill -TERM "$game_pid"
wait "$game_pid" || true

echo "flonkit --autoplay under Xvfb $DISPLAY, LP_NUM_THREADS=${LP_NUM_THREADS:-unset (flonkit asks for 2)}; $(nproc) cores"
awk -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v s="$seconds" -v t="$(getconf CLK_TCK)" -v how="$how" 'BEGIN {
  printf "visible:  %6.2f%% of a core over %d s\n", (b - a) / t / s * 100, s
  printf "%-9s %6.2f%% of a core over %d s\n", how ":", (d - c) / t / s * 100, s
}'
grep -E "window (hidden|back)" "$work/log" | sed 's/^\[[^]]*\] \[[a-z]*\] /  /' || echo "  (the game never noticed)"
