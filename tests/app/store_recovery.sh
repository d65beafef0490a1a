#!/usr/bin/env bash
# The game starts on a damaged settings file (setting it aside untouched), and a second
# instance on the same data folder is refused with a clear message.
set -euo pipefail
flonkit="$1"
dir=$(mktemp -d)
trap 'kill "${first:-}" 2>/dev/null || true; rm -rf "$dir"' EXIT

head -c 4096 /dev/urandom > "$dir/settings.db"
cp "$dir/settings.db" "$dir/original"
"$flonkit" --headless --quit-after 1 --data-dir "$dir" 2> "$dir/log"
grep -q "damaged" "$dir/log" || { echo "no warning about the damaged file"; cat "$dir/log"; exit 1; }
aside=$(ls "$dir"/settings.db.corrupt-* | head -n 1)
cmp -s "$aside" "$dir/original" || { echo "the damaged file was not kept as it was"; exit 1; }

# A first instance holds the folder; a second must refuse, not share it.
"$flonkit" --headless --data-dir "$dir" 2>/dev/null &
first=$!
for _ in $(seq 50); do [ -e "$dir/settings.db.lock" ] && break; sleep 0.1; done
sleep 0.3
if "$flonkit" --headless --quit-after 1 --data-dir "$dir" 2> "$dir/second"; then
  echo "a second instance ran on the same data folder"; exit 1
fi
grep -q "another Flonkit is already using" "$dir/second" || { echo "unclear refusal:"; cat "$dir/second"; exit 1; }

# SIGTERM ends the first instance cleanly.
kill -TERM "$first"
wait "$first"
echo "store recovery: ok"
