#!/usr/bin/env bash
# A whole visit in the real window on a virtual display, played through the screens' buttons
# by a tour (tests/app/tours/full_session.tour): launch, play, die, game over, replay, home,
# shop, buy, back home. Each screen's screenshot is a real picture, the purchase is stored,
# and the recording of the visit replays headless to the same state.
set -euo pipefail
export LC_ALL=C
flonkit="$1"
tour="$(cd "$(dirname "$0")" && pwd)/tours/full_session.tour"
for tool in /usr/bin/Xvfb /usr/bin/sqlite3; do
  [ -x "$tool" ] || { echo "$tool is not installed (tools/install-deps.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
# shellcheck source=../../tools/virtual-display.sh
source "$(dirname "$0")/../../tools/virtual-display.sh"
start_virtual_display "$work" window_tour
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
fail() { echo "window_tour: $1"; [ -f "$work/log" ] && tail -30 "$work/log"; exit 1; }

# Enough gems for one costume of the first row (250), and 50 over.
mkdir -p "$work/data"
sqlite3 "$work/data/settings.db" \
  "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;
   INSERT INTO settings VALUES ('GemCount', 0, 300);"

(cd "$work" && "$flonkit" --seed 3 --data-dir "$work/data" --tour "$tour" --record "$work/visit.rec" \
  > "$work/out" 2> "$work/log") || fail "the tour did not play through (exit $?)"

for shot in home run gameover shop bought home-again; do
  [ -s "$work/$shot.png" ] || fail "no screenshot $shot.png"
done
# Each screen looks different from the others (the files differ byte for byte).
[ "$(md5sum "$work"/*.png | cut -d' ' -f1 | sort -u | wc -l)" -eq 6 ] || fail "two screenshots are the same picture"

gems=$(sqlite3 "$work/data/settings.db" "SELECT value FROM settings WHERE key = 'GemCount'")
[ "$gems" = 50 ] || fail "the purchase left $gems gems, not 50"

recorded=$(grep -o '"state":"[0-9a-f]*"' "$work/out")
"$flonkit" --headless --replay "$work/visit.rec" > "$work/replayed" 2>> "$work/log" || fail "the replay ended elsewhere"
replayed=$(grep -o '"state":"[0-9a-f]*"' "$work/replayed")
[ "$recorded" = "$replayed" ] || fail "recorded $recorded, replayed $replayed"
if [ -n "${FLONKIT_TOUR_SHOTS:-}" ]; then cp "$work"/*.png "$FLONKIT_TOUR_SHOTS"/; fi
echo "window_tour: $recorded, 6 screens, 50 gems left"
