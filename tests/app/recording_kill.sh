#!/usr/bin/env bash
# A session killed while it records leaves FILE.partial, which replays as far as it was
# flushed with a warning that it is incomplete; the recording already at FILE stays as it was.
# A session stopped by SIGTERM finishes its recording, which then replaces FILE.
set -euo pipefail
flonkit="$1"
dir=$(mktemp -d)
trap 'kill -9 "${pid:-}" 2>/dev/null || true; rm -rf "$dir"' EXIT
rec="$dir/session.rec"
echo "the old recording" > "$rec"

# The bot plays without end; the recording is flushed at least once a second.
"$flonkit" --headless --autoplay --seed 9 --data-dir "$dir/data" --record "$rec" > /dev/null 2>&1 &
pid=$!
sleep 1.3
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[ "$(cat "$rec")" = "the old recording" ] || { echo "the killed session touched the old recording"; exit 1; }
[ -s "$rec.partial" ] || { echo "the killed session left no $rec.partial"; exit 1; }
"$flonkit" --headless --replay "$rec.partial" > "$dir/replayed" 2> "$dir/said" || {
  echo "the partial recording did not replay:"; cat "$dir/said"; exit 1; }
grep -q "incomplete" "$dir/said" || { echo "no warning that the recording is incomplete:"; cat "$dir/said"; exit 1; }
grep -q '"frames":[1-9]' "$dir/replayed" || { echo "the partial recording held no frames:"; cat "$dir/replayed"; exit 1; }

"$flonkit" --headless --autoplay --seed 9 --data-dir "$dir/data2" --record "$rec" > /dev/null 2>&1 &
pid=$!
sleep 0.2
kill -TERM "$pid"
wait "$pid"
[ ! -e "$rec.partial" ] || { echo "the finished recording stayed partial"; exit 1; }
"$flonkit" --headless --replay "$rec" > /dev/null 2> "$dir/said" || { echo "the finished recording:"; cat "$dir/said"; exit 1; }
[ ! -s "$dir/said" ] || { echo "the finished recording replayed with complaints:"; cat "$dir/said"; exit 1; }
echo "recording kill: ok"
