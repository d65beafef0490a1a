#!/usr/bin/env bash
# Keys pressed on the game's real window (on a virtual X display) go into its recording as the
# keys they are, Space as a tap at the centre, and the recording replays to the same state.
flonkit="$1"
source "$(dirname "$0")/windowed.sh"
start_display 150

"$flonkit" --seed 4 --quit-after 1.5 --record "$dir/rec" --data-dir "$dir/data" > "$dir/out" 2> "$dir/log" &
game=$!
await "first frame presented"
xdotool search --sync --name '^Flonkit$' windowfocus --sync key Up Left Return p space
wait "$game" || fail "the session failed"
game=""

for word in key-up key-left key-submit key-pause; do
  grep -q "^event [0-9]* $word 00000000 00000000$" "$dir/rec" || fail "the recording lacks $word"
done
# Space: pressed and let go at the window's centre (270, 480: 43870000 43f00000).
grep -q "^event [0-9]* down 43870000 43f00000$" "$dir/rec" || fail "Space did not tap at the centre"
grep -q "^event [0-9]* up 43870000 43f00000$" "$dir/rec" || fail "Space's tap was not let go"

check_replay
echo "window keys: ok ($state)"
