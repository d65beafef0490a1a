# Sourced by the measuring scripts: starts Xvfb (540x960x24) on the first free display from
# $1 on, exports DISPLAY, and stops it when the script exits (after running `cleanup_more`, if
# the script defines it). Its log goes to $2/xvfb.log.
start_virtual_display() {
  local display="$1" log="$2/xvfb.log"
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 540x960x24 -nolisten tcp >"$log" 2>&1 &
  virtual_display_pid=$!
  trap 'kill "$virtual_display_pid" 2>/dev/null || true; wait "$virtual_display_pid" 2>/dev/null || true;
        if declare -F cleanup_more >/dev/null; then cleanup_more; fi' EXIT
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
  [ -e "/tmp/.X11-unix/X$display" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display"
}
