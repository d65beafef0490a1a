#!/usr/bin/env bash
# The web build's checks under node: builds the web build (tools/web-deps.sh's libraries first,
# once), runs every test program of it, then plays headless sessions with the web build and the
# native one and compares what they print, then plays the page in headless Chromium
# (tools/web/page-test.js; WEB_PAGE_TEST=0 leaves that out).
#
# Usage: tools/web-test.sh [native program]   (default build/ci/app/flonkit, built when missing)
# A test that needs what node or wasm lacks skips itself and says why; the run ends with the
# number of tests passed, skipped and failed, and fails if any failed or the games differ.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${WEB_TEST_JOBS:-6}
native=${1:-$root/build/ci/app/flonkit}
export NODE_PATH=/usr/share/nodejs
node=(node --no-experimental-fetch)

start=$SECONDS
bash tools/web-deps.sh
echo "web-test: the web build's libraries took $((SECONDS - start)) s" && start=$SECONDS
emcmake cmake --preset web >/dev/null
cmake --build build/web -j"$jobs"
echo "web-test: the web build took $((SECONDS - start)) s" && start=$SECONDS

# Each program under node compiles its whole wasm file at start: the large program runs in
# shards side by side, the others one process each.
logs=build/web/test-logs
rm -rf "$logs" && mkdir -p "$logs"
runs=()
for program in build/web/tests/*_tests.js; do
  name=$(basename "$program" .js)
  if [ "$name" = flonkit_tests ]; then
    for ((i = 0; i < jobs; i++)); do runs+=("$program $name.$i $jobs $i"); done
  else
    runs+=("$program $name 1 0")
  fi
done
run_one() {
  read -r program log shards index <<<"$1"
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index timeout 900 node --no-experimental-fetch "$program" \
    --gtest_color=no >"$2/$log.log" 2>&1 || true
}
export -f run_one
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$logs"

passed=0 skipped=0 failed=0 broken=()
for log in "$logs"/*.log; do
  if ! grep -q '^\[  PASSED  \]' "$log"; then broken+=("$log"); fi
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log")
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$log")
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log")
  passed=$((passed + ${p:-0})) skipped=$((skipped + ${s:-0})) failed=$((failed + ${f:-0}))
done
# Why each skipped test skipped: gtest prints the reason just before the test's SKIPPED line.
echo "Skipped under node, with the reason each gives:"
awk '/: Skipped$/ { getline why; reason = why } /^\[  SKIPPED \] [A-Za-z_]/ && !/tests?, listed below/ && !seen[$4]++ { print "  " $4 ": " reason }' \
  "$logs"/*.log | sort -u
for log in "${broken[@]}"; do
  echo "web-test: $log ended without its summary (crashed or timed out):" >&2
  tail -n 20 "$log" >&2
done
grep -h '^\[  FAILED  \] [A-Za-z_]' "$logs"/*.log | grep -v 'listed below' | sort -u >&2 || true
echo "web tests under node: $passed passed, $skipped skipped, $failed failed"
echo "web-test: the tests under node took $((SECONDS - start)) s"

# The same sessions in both builds: every run's score and gems, the frames, the ball's place and
# the state hash (every object's name, active flag and pose, to the bit) must be the same. Each
# build records its sessions and replays the other's recordings: a replay must end in the state
# its recording ended in (one that does not exits 3) and print the same runs. A native and a web
# session run side by side, one core each.
if [ ! -x "$native" ]; then
  cmake --preset ci >/dev/null && cmake --build build/ci -j"$jobs" --target flonkit
fi
web=("${node[@]}" build/web/app/flonkit.js)
sessions=$(mktemp -d)
trap 'rm -rf "$sessions"' EXIT
# play OUT PROGRAM... OPTIONS: a headless session's run lines and summary (without the wall
# times) into OUT, what it said on stderr into OUT.err and its exit status into OUT.status.
play() {
  local out=$1 data status=0
  shift
  data=$(mktemp -d)
  "$@" --headless --data-dir "$data" >"$out.raw" 2>"$out.err" || status=$?
  echo "$status" >"$out.status"
  grep -E '^run [0-9]+:|^\{' "$out.raw" | sed -E 's/, [0-9.]+ s(,|$)/\1/; s/"wall_seconds":[0-9.]+,//' >"$out" || true
  rm -rf "$data" "$out.raw"
}
state_of() { grep -o '"state":"[0-9a-f]*"' "$1" | cut -d'"' -f4; }
# same WHAT EXPECTED ACTUAL: the two sessions printed the same, or say how they differ.
same() {
  if [ "$(cat "$3.status")" = 0 ] && [ -n "$(state_of "$2")" ] && cmp -s "$2" "$3"; then return 0; fi
  echo "$1: the games differ (status $(cat "$3.status"))" >&2
  diff "$2" "$3" | head -n 8 >&2 || true
  grep -v '^\[' "$3.err" | tail -n 3 >&2 || true
  games_differ=1
  return 1
}
games_differ=0
comparison_start=$SECONDS
for case in "1 5" "2 5" "3 5" "4 5" "5 5" "1 50" "2 50"; do
  read -r seed runs_of_session <<<"$case"
  c="$sessions/$seed-$runs_of_session"
  options=(--autoplay --runs "$runs_of_session" --seed "$seed")
  play "$c.native" "$native" "${options[@]}" --record "$c.native.rec" &
  play "$c.web" "${web[@]}" "${options[@]}" --record "$c.web.rec"
  wait
  for build in native web; do
    if [ "$(cat "$c.$build.status")" != 0 ] || [ -z "$(state_of "$c.$build")" ]; then
      echo "seed $seed, $runs_of_session runs: the $build session failed (status $(cat "$c.$build.status"))" >&2
      tail -n 3 "$c.$build.err" >&2
      games_differ=1
      continue 2
    fi
  done
  same "seed $seed, $runs_of_session runs, native and wasm" "$c.native" "$c.web" || continue
  # Each build replays the other's recording.
  play "$c.web-replays-native" "${web[@]}" --replay "$c.native.rec" &
  play "$c.native-replays-web" "$native" --replay "$c.web.rec"
  wait
  same "seed $seed, $runs_of_session runs, recorded natively, replayed in wasm" "$c.native" "$c.web-replays-native" &&
    same "seed $seed, $runs_of_session runs, recorded in wasm, replayed natively" "$c.web" "$c.native-replays-web" &&
    echo "seed $seed, $runs_of_session runs: the same game in both builds and in each one's replay of the other's, state $(state_of "$c.native")"
done
echo "sessions compared and replayed across the builds in $((SECONDS - comparison_start)) s"
if [ "$games_differ" -ne 0 ]; then
  echo "web-test: tools/state-diff.sh with a differing session's options (--autoplay --runs N --seed S) shows the" \
    "first frame and object where the builds part" >&2
fi

# The page in a real browser (WEB_PAGE_TEST=0 leaves it out): headless Chromium, driven by
# puppeteer-core installed from tools/web/package-lock.json into build/page-test-npm, plays the
# page served on loopback and saves its screenshots in build/web/page-shots.
page_failed=0
if [ "${WEB_PAGE_TEST:-1}" != 0 ]; then
  if ! command -v chromium >/dev/null; then bash tools/install-deps.sh --web; fi
  modules=build/page-test-npm
  if ! cmp -s tools/web/package-lock.json "$modules/package-lock.json" || [ ! -d "$modules/node_modules" ]; then
    rm -rf "$modules" && mkdir -p "$modules"
    cp tools/web/package.json tools/web/package-lock.json "$modules/"
    (cd "$modules" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  fi
  if timeout 1200 node tools/web/page-test.js build/web/page "$modules/node_modules" build/web/page-shots; then
    echo "the page in Chromium: passed"
  else
    echo "the page in Chromium: FAILED" >&2
    page_failed=1
  fi
fi
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ] && [ "$games_differ" -eq 0 ] && [ "$page_failed" -eq 0 ]
