#!/usr/bin/env bash
# flonkit --reminders lists what is pending in the data directory with local times by the
# zone rules TZ names (summer time included), leaves out what is past, and exits 0; a damaged
# schedule is named on stderr with exit 1.
set -euo pipefail
flonkit="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

list() {  # the data directory, then TZ
  TZ="$2" "$flonkit" --reminders --data-dir "$1"
}
expect() {  # what to look for, then the listing
  grep -qF -- "$1" <<< "$2" || { echo "no '$1' in:"; echo "$2"; exit 1; }
}

out=$(list "$dir/none" Europe/Berlin)
expect "No reminders pending." "$out"

mkdir -p "$dir/data"
cat > "$dir/data/reminders.json" <<'JSON'
{
  "format": 1,
  "reminders": [
    {"identifier": 3, "title": "Flonkit", "message": "You can do better than 57. Come back for more flonkits!", "dueUtc": "2099-07-15T17:00:00.000Z"},
    {"identifier": 1, "title": "Flonkit", "message": "You can do better than 0. Come back for more flonkits!", "dueUtc": "2001-01-15T18:00:00.000Z"},
    {"identifier": 2, "title": "Flonkit", "message": "You can do better than 57. Come back for more flonkits!", "dueUtc": "2099-01-15T18:00:00.000Z"}
  ]
}
JSON
out=$(list "$dir/data" Europe/Berlin)
expect "2 reminders pending" "$out"
expect "Thu 2099-01-15 19:00:00 (UTC+01:00)" "$out"
expect "Wed 2099-07-15 19:00:00 (UTC+02:00)" "$out"
expect "Flonkit: You can do better than 57. Come back for more flonkits!" "$out"
if grep -qF "better than 0" <<< "$out"; then echo "a past reminder was listed:"; echo "$out"; exit 1; fi
[ "$(grep -n '#2' <<< "$out" | cut -d: -f1)" -lt "$(grep -n '#3' <<< "$out" | cut -d: -f1)" ] ||
  { echo "not soonest first:"; echo "$out"; exit 1; }

out=$(list "$dir/data" America/New_York)
expect "Thu 2099-01-15 13:00:00 (UTC-05:00)" "$out"
expect "Wed 2099-07-15 13:00:00 (UTC-04:00)" "$out"

echo '{"format": 1, "reminders": [' > "$dir/data/reminders.json"
status=0
list "$dir/data" UTC > /dev/null 2> "$dir/err" || status=$?
[ "$status" -eq 1 ] || { echo "exit $status, not 1, for a damaged schedule"; exit 1; }
grep -qF "$dir/data/reminders.json cannot be read: it is not JSON" "$dir/err" || { cat "$dir/err"; exit 1; }
[ -e "$dir/data/reminders.json" ] || { echo "the listing moved the damaged file"; exit 1; }
echo "reminders listing: ok"
