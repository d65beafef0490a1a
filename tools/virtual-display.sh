# Sourced by the tools that run the windowed game: starts a virtual X display of the game's
# window size on the first free number from 97. Sets `display` and `xvfb` (the server's pid) and
# exports DISPLAY; returns non-zero if the server did not come up. The caller kills "$xvfb".
start_virtual_display() {
  local log="$1"
  display=97
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 540x960x24 -nolisten tcp >"$log" 2>&1 &
  xvfb=$!
  export DISPLAY=":$display"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && return 0; sleep 0.05; done
  return 1
}
