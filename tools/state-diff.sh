#!/usr/bin/env bash
# Plays the same headless session with the native build and the web build (under node), each
# writing a --state-trace, and shows the first frame where what the state hash holds parts:
# both builds' hashes of that frame and the objects whose entries differ (place in scene order,
# active flag, position, rotation (x y z w) and scale as the hex of their floats, then name).
#
# Usage: tools/state-diff.sh [session options]   (default: --autoplay --runs 1 --seed 1)
#   NATIVE=build/ci/app/flonkit WEB=build/web/app/flonkit.js (both must be built)
# Exits 0 when the traces are the same, 1 when they part or a session fails.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${NATIVE:-build/ci/app/flonkit}
web=${WEB:-build/web/app/flonkit.js}
[ $# -gt 0 ] || set -- --autoplay --runs 1 --seed 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/native-data" "$work/web-data"
"$native" --headless "$@" --data-dir "$work/native-data" --state-trace "$work/native" >"$work/native.out" 2>&1 ||
  { echo "state-diff: the native session failed:" >&2; tail -n 5 "$work/native.out" >&2; exit 1; }
NODE_PATH=/usr/share/nodejs node --no-experimental-fetch "$web" --headless "$@" --data-dir "$work/web-data" \
  --state-trace "$work/web" >"$work/web.out" 2>&1 ||
  { echo "state-diff: the web session failed:" >&2; tail -n 5 "$work/web.out" >&2; exit 1; }
if cmp -s "$work/native" "$work/web"; then
  echo "the same $(grep -c '^frame ' "$work/native") frames, ending in $(tail -n 1 "$work/native.out" | grep -o '"state":"[0-9a-f]*"')"
  exit 0
fi
# The first differing line, and the frame it belongs to (a frame's header leads its objects).
line=$( (cmp "$work/native" "$work/web" || true) | sed -n 's/.* line \([0-9]*\).*/\1/p')
[ -n "$line" ] || line=$(($(wc -l <"$work/native") + 1))  # one trace is a prefix of the other
frame=$(head -n "$line" "$work/native" | grep '^frame ' | tail -n 1 | cut -d' ' -f2)
block() { awk -v f="$frame" '/^frame / { on = ($2 == f) } on' "$1"; }
echo "the builds part at frame $frame (native left, web right):"
diff <(block "$work/native") <(block "$work/web") | sed -n '1,40p' || true
exit 1
