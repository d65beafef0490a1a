#!/usr/bin/env bash
# A last save that fails, after its retries, says so on the terminal and fails the run: another
# program holding the write lock through the end, and a disk that fills up during the session
# (where a small disk can be mounted, which not every CI allows). The two run side by side.
set -euo pipefail
flonkit="$1"
dir=$(mktemp -d)
trap 'kill "${holder:-}" "${full:-}" 2>/dev/null || true; umount "$dir/full" 2>/dev/null || true; rm -rf "$dir"' EXIT
fail() { echo "$1"; [ -n "${2:-}" ] && cat "$2"; exit 1; }

# Another program holds the write lock from before the session until after it.
store="$dir/held"
"$flonkit" --headless --autoplay --runs 1 --data-dir "$store" > /dev/null 2>&1
mkfifo "$dir/sql"
sqlite3 "$store/settings.db" < "$dir/sql" &
holder=$!
exec 3> "$dir/sql"
echo "BEGIN IMMEDIATE; INSERT OR REPLACE INTO settings VALUES ('other', 0, 1);" >&3
sleep 0.3
# (3>&- so that the sessions do not keep the pipe open, which would keep the lock past the end)
"$flonkit" --headless --autoplay --runs 1 --data-dir "$store" > /dev/null 2> "$dir/held.log" 3>&- & held=$!

# The disk fills up while the bot plays; once a save has failed on it, the player quits (SIGTERM).
mkdir "$dir/full"
full=
if mount -t tmpfs -o size=256k tmpfs "$dir/full" 2>/dev/null; then
  "$flonkit" --headless --autoplay --runs 1 --data-dir "$dir/full/d" > /dev/null 2>&1 3>&-
  "$flonkit" --headless --autoplay --data-dir "$dir/full/d" > /dev/null 2> "$dir/full.log" 3>&- & full=$!
  sleep 0.3
  dd if=/dev/zero of="$dir/full/fill" bs=1k 2>/dev/null || true
  for _ in $(seq 200); do grep -q "disk full.*will retry" "$dir/full.log" && break; sleep 0.1; done
  kill -TERM "$full"
fi

status=0
wait "$held" || status=$?
exec 3>&-
wait "$holder" || true
holder=
[ "$status" -ne 0 ] || fail "a session whose progress was lost exited 0" "$dir/held.log"
grep -q "progress not saved (locked by another process)" "$dir/held.log" || fail "no plain word of the lost progress:" "$dir/held.log"

if [ -n "$full" ]; then
  status=0
  wait "$full" || status=$?
  [ "$status" -ne 0 ] || fail "a session that could not save on a full disk exited 0" "$dir/full.log"
  grep -q "progress not saved (disk full)" "$dir/full.log" || fail "no plain word of the full disk:" "$dir/full.log"
  rm "$dir/full/fill"
  [ "$(sqlite3 "$dir/full/d/settings.db" 'PRAGMA integrity_check')" = ok ] || fail "the store on the full disk is damaged"
else
  echo "lost save: no small disk can be mounted here; the full disk is left to the unit tests"
fi
echo "lost save: ok"
