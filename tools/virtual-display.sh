# Sourced by the tools that run the windowed game: starts a virtual X display of the game's
# window size on the first free number from 97, exports DISPLAY and, when the script exits,
# stops the server and removes the script's work folder. `start_virtual_display WORK NAME`
# writes the server's log into WORK and exits with a message naming NAME if it does not come up.
start_virtual_display() {
  local work="$1" name="$2"
  display=97
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 540x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  # shellcheck disable=SC2064 # the pid and the folder are fixed now
  trap "kill $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf '$work'" EXIT
  export DISPLAY=":$display"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && return 0; sleep 0.05; done
  echo "$name: Xvfb did not start" >&2
  exit 1
}
