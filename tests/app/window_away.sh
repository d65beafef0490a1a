#!/usr/bin/env bash
# Without a display the game says so and how to play headless, instead of running unseen; on a
# virtual X display a window that is hidden stops the game where it is (no frame runs while it
# is away, and the frame after does not last the time away) and the recording of that session
# replays to the same state.
flonkit="$1"
source "$(dirname "$0")/windowed.sh"

# No display at all, and a display that does not answer (SDL would fall back to offscreen).
for display in "" ":9876"; do
  if env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" XDG_RUNTIME_DIR="$dir" \
    "$flonkit" --quit-after 1 --data-dir "$dir/nodisplay" --record "$dir/nodisplay.rec" > "$dir/out" 2> "$dir/log"; then
    fail "DISPLAY='$display': the game ran without a display"
  fi
  grep -q "there is no display" "$dir/log" || fail "DISPLAY='$display': no word about the display"
  grep -q -- "--headless" "$dir/log" || fail "DISPLAY='$display': no word about --headless"
  [ ! -e "$dir/nodisplay" ] || fail "DISPLAY='$display': a session started before the refusal"
  ! ls "$dir"/nodisplay.rec* > /dev/null 2>&1 || fail "DISPLAY='$display': a recording was left behind"
done

start_display 0

"$flonkit" --autoplay --seed 3 --quit-after 1 --record "$dir/rec" --data-dir "$dir/data" > "$dir/out" 2> "$dir/log" &
game=$!
await "first frame presented"
window=$(xdotool search --name '^Flonkit$' | head -n 1)
[ -n "$window" ] || fail "no window named Flonkit"
xdotool windowunmap "$window"
await "window hidden after frame"
sleep 0.3
xdotool windowmap "$window"
wait "$game" || fail "the session failed"
game=""

# The recording holds the frames that ran: the resume must come in the frame after the pause.
hidden=$(awk '$1 == "event" && $3 == "pause" {print $2; exit}' "$dir/rec")
back=$(awk -v p="${hidden:-0}" '$1 == "event" && $3 == "resume" && $2 > p {print $2; exit}' "$dir/rec")
[ -n "$hidden" ] && [ -n "$back" ] || fail "the recording lacks the pause or the resume"
[ "$back" -eq $((hidden + 1)) ] || fail "frames ran while the window was hidden (pause at $hidden, resume at $back)"
# The time away is not the length of the frame after it (its bits as hex, below 0.1 s's 3dcccccd).
# Frame lengths follow one another as they ran: a line of bits for one frame, "span N bits" for N.
length=$(awk -v f="$back" '
  length($0) == 8 && /^[0-9a-f]+$/ { if (++n == f) { print; exit } }
  $1 == "span" { if (n < f && f <= n + $2) { print $3; exit } n += $2 }' "$dir/rec")
[[ "$length" < "3dcccccd" ]] || fail "the frame after coming back lasted the time away (bits $length)"

check_replay
echo "window away: ok (hidden after frame $hidden, $state)"
