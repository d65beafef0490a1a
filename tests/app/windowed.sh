# Sourced by the whole-program checks of the windowed game: a work folder in $dir, fail() that
# shows the game's log, the last replay check, and start_display, which starts a virtual X
# display of the window's size (exit 77, a skip, when Xvfb or xdotool is missing). Whatever
# $game and $xvfb hold is stopped when the script exits.
set -euo pipefail
export LC_ALL=C
dir=$(mktemp -d)
xvfb=""
game=""
trap 'kill $game $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$dir"' EXIT
fail() { echo "$1"; [ -f "$dir/log" ] && cat "$dir/log"; exit 1; }

# `start_display OFFSET`: scripts that run side by side pass different offsets.
start_display() {
  for tool in /usr/bin/Xvfb /usr/bin/xdotool; do
    [ -x "$tool" ] || { echo "$tool is not installed (tools/install-deps.sh installs it)"; exit 77; }
  done
  display=$((200 + ($$ + $1) % 300))
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 540x960x24 -nolisten tcp -terminate > /dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
  export DISPLAY=":$display" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# Waits up to five seconds for a line of the log.
await() {
  for _ in $(seq 100); do grep -q "$1" "$dir/log" && return 0; sleep 0.05; done
  fail "never logged: $1"
}

# The recording in $dir/rec, played headless, ends in the state the session printed in $dir/out
# (left in $state).
check_replay() {
  local replayed
  state=$(grep -o '"state":"[0-9a-f]*"' "$dir/out")
  replayed=$("$flonkit" --headless --replay "$dir/rec" | grep -o '"state":"[0-9a-f]*"')
  [ "$state" = "$replayed" ] || fail "the replay ended elsewhere: $state, replayed $replayed"
}
