#!/usr/bin/env bash
# Kills bot sessions with SIGKILL at random moments and checks the settings store after each:
# SQLite's integrity check must say ok, and neither the gem balance nor the launch count may go
# backwards. The games service's file (games.sqlite, where a session made one) is checked the
# same way: its integrity, and no best score or achievement's steps going backwards. Headless sessions (--autoplay) and windowed ones on a virtual X display, each on a
# data folder of its own kept across its kills, so the counters keep growing.
#
# Usage: tools/kill-loop.sh [build-dir=build/ci] [kills-per-kind=30] [max-seconds=3] [kinds="headless windowed"]
#   Each session is killed after a random time between 0.05 s and max-seconds.
#   Needs the sqlite3 command and, for the windowed kind, Xvfb (tools/install-deps.sh).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/ci}"
kills="${2:-30}"
max_seconds="${3:-3}"
kinds="${4:-headless windowed}"
game="$build/app/flonkit"
for f in "$game" /usr/bin/sqlite3 /usr/bin/Xvfb; do
  [ -x "$f" ] || { echo "kill-loop: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" kill-loop

# A stored integer, 0 when absent. Read-only, so that the check itself neither makes the file
# nor folds its WAL back, as a second writer would.
stored() {
  [ -e "$1" ] || { echo 0; return; }
  sqlite3 -readonly "$1" "SELECT value FROM settings WHERE key = '$2'" 2>/dev/null | head -1 | grep -E '^-?[0-9]+$' || echo 0
}

# The games service's counters, one "name|value" a line: best scores and achievement steps.
games_counters() {
  [ -e "$1" ] || return 0
  sqlite3 -readonly "$1" "SELECT 'best ' || board, best FROM scores UNION ALL SELECT 'steps ' || id, steps FROM achievements" 2>/dev/null || true
}

# The first counter of $2 that stands lower than in $1, as "name: was -> now"; nothing when none.
went_back() {
  awk -F'|' 'NR == FNR { was[$1] = $2; next } ($1 in was) && $2 + 0 < was[$1] + 0 { print $1 ": " was[$1] " -> " $2; exit }' \
    "$1" "$2"
}

failures=0
total=0
for kind in $kinds; do
  data="$work/$kind"
  db="$data/settings.db"
  games="$data/games.sqlite"
  # A player with some progress already: a few bot runs to start from.
  "$game" --headless --autoplay --runs 20 --seed 1 --data-dir "$data" >/dev/null 2>&1
  gems=$(stored "$db" GemCount) starts=$(stored "$db" GameStartCount) bad=0 grew=0 games_checked=0
  games_counters "$games" >"$work/games-was"
  echo "$kind: starting from GemCount $gems, GameStartCount $starts"
  for i in $(seq "$kills"); do
    # A random moment: 0.05 s to max-seconds, in milliseconds.
    wait_ms=$(( 50 + (RANDOM * 32768 + RANDOM) % (max_seconds * 1000 - 49) ))
    seed=$(( RANDOM * 32768 + RANDOM ))
    if [ "$kind" = headless ]; then
      "$game" --headless --autoplay --runs 1000000 --seed "$seed" --data-dir "$data" >/dev/null 2>"$work/log" &
    else
      "$game" --autoplay --seed "$seed" --data-dir "$data" >/dev/null 2>"$work/log" &
    fi
    pid=$!
    sleep "$(awk -v ms="$wait_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    total=$((total + 1))

    check=ok
    [ -e "$db" ] && check="$(sqlite3 -readonly "$db" 'PRAGMA integrity_check' 2>&1 || true)"
    now_gems=$(stored "$db" GemCount)
    now_starts=$(stored "$db" GameStartCount)
    verdict=ok
    if [ "$check" != ok ]; then verdict="integrity: $check"; fi
    if [ "$now_gems" -lt "$gems" ]; then verdict="GemCount went back from $gems to $now_gems"; fi
    if [ "$now_starts" -lt "$starts" ]; then verdict="GameStartCount went back from $starts to $now_starts"; fi
    if [ -e "$games" ]; then
      games_checked=$((games_checked + 1))
      games_check="$(sqlite3 -readonly "$games" 'PRAGMA integrity_check' 2>&1 || true)"
      games_counters "$games" >"$work/games-now"
      back="$(went_back "$work/games-was" "$work/games-now")"
      if [ "$games_check" != ok ]; then verdict="games.sqlite integrity: $games_check"; fi
      if [ -n "$back" ]; then verdict="games.sqlite went back: $back"; fi
      mv "$work/games-now" "$work/games-was"
    fi
    if ls "$data" 2>/dev/null | grep -q corrupt; then verdict="a file was set aside as damaged"; fi
    if [ "$verdict" != ok ]; then
      bad=$((bad + 1))
      echo "kill-loop: $kind kill $i after ${wait_ms} ms: $verdict" >&2
      cat "$work/log" >&2
    fi
    [ "$now_gems" -gt "$gems" ] && grew=$((grew + 1))
    gems=$now_gems starts=$now_starts
  done
  failures=$((failures + bad))
  echo "$kind: $kills kills, $bad bad, integrity ok after each: $([ "$bad" -eq 0 ] && echo yes || echo no)," \
       "GemCount $gems (grew across $grew kills), GameStartCount $starts," \
       "games.sqlite checked after $games_checked kills ($(wc -l <"$work/games-was") counters)"
done
echo "kill-loop: $total kills, $failures bad"
[ "$failures" -eq 0 ]
