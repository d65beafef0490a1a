#!/usr/bin/env bash
# The game starts on a damaged settings file (setting it aside untouched, under the real time),
# a second instance on the same data folder is refused with a clear message, and a store that
# can be read but not written is played on and left as it is.
set -euo pipefail
flonkit="$1"
dir=$(mktemp -d)
trap 'kill "${first:-}" 2>/dev/null || true; rm -rf "$dir"' EXIT
fail() { echo "$1"; [ -n "${2:-}" ] && cat "$2"; exit 1; }

head -c 4096 /dev/urandom > "$dir/settings.db"
cp "$dir/settings.db" "$dir/original"
before=$(date -u +%Y%m%d-%H%M%S)
"$flonkit" --headless --quit-after 1 --data-dir "$dir" 2> "$dir/log"
after=$(date -u +%Y%m%d-%H%M%S)
grep -q "damaged" "$dir/log" || fail "no warning about the damaged file" "$dir/log"
aside=$(ls "$dir"/settings.db.corrupt-* | head -n 1)
cmp -s "$aside" "$dir/original" || fail "the damaged file was not kept as it was"
stamp=${aside##*corrupt-}
[[ ! "$stamp" < "$before" && ! "$stamp" > "$after" ]] || fail "set aside as $stamp, not at the real time ($before..$after)"
for f in "$dir"/settings.db.corrupt-*; do [ -s "$f" ] || fail "an empty $f was left beside it"; done

# A first instance holds the folder; a second must refuse, not share it.
"$flonkit" --headless --data-dir "$dir" 2>/dev/null &
first=$!
for _ in $(seq 50); do [ -e "$dir/settings.db.lock" ] && break; sleep 0.1; done
sleep 0.3
if "$flonkit" --headless --quit-after 1 --data-dir "$dir" 2> "$dir/second"; then
  fail "a second instance ran on the same data folder"
fi
grep -q "another Flonkit is already using" "$dir/second" || fail "unclear refusal:" "$dir/second"

# SIGTERM ends the first instance cleanly.
kill -TERM "$first"
wait "$first"
first=

# A read-only store: played on with what it holds, and left as it is. Root writes anywhere, so
# the game runs as an ordinary player then.
player=()
if [ "$(id -u)" -eq 0 ]; then player=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
store="$dir/readonly"
mkdir "$store"
[ ${#player[@]} -eq 0 ] || chown 65534:65534 "$store" "$dir"
"${player[@]}" "$flonkit" --headless --quit-after 1 --data-dir "$store" > /dev/null 2>&1
sqlite3 "$store/settings.db" "INSERT OR REPLACE INTO settings VALUES ('GemCount', 0, 1000)"
chmod 444 "$store/settings.db"
cp "$store/settings.db" "$dir/readonly.db"
status=0
"${player[@]}" "$flonkit" --headless --autoplay --runs 1 --data-dir "$store" > "$dir/readonly.out" 2> "$dir/readonly.log" || status=$?
[ "$status" -eq 0 ] || fail "the read-only session failed ($status)" "$dir/readonly.log"
grep -q "read-only.*progress will not be kept" "$dir/readonly.log" || fail "no plain word that progress is not kept:" "$dir/readonly.log"
! grep -qi "damaged\|integrity" "$dir/readonly.log" || fail "a read-only store was called damaged:" "$dir/readonly.log"
gems=$(grep -o '"gems":[0-9]*' "$dir/readonly.out" | cut -d: -f2)
[ "${gems:-0}" -ge 1000 ] || fail "the session did not start on the stored gems (ended with ${gems:-none})" "$dir/readonly.out"
cmp -s "$store/settings.db" "$dir/readonly.db" || fail "the read-only file changed"
! ls "$store" | grep -q corrupt || fail "a read-only store was set aside"

echo "store recovery: ok"
