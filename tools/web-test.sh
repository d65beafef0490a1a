#!/usr/bin/env bash
# The web build's checks under node: builds the web build (tools/web-deps.sh's libraries first,
# once), runs every test program of it, then plays headless sessions with the web build and the
# native one and compares what they print.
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
# the state hash. The hash also holds every object's rotation, which comes through sin and cos of
# each build's C library and may differ in the last bit: a differing hash is reported, and fails
# the run only with WEB_TEST_SAME_STATE=1 (for when the game's maths no longer take the C
# library's). Anything else differing fails it.
if [ ! -x "$native" ]; then
  cmake --preset ci >/dev/null && cmake --build build/ci -j"$jobs" --target flonkit
fi
games_differ=0
session() {
  local data
  data=$(mktemp -d)
  "$@" --headless --autoplay --runs "$runs_of_session" --seed "$seed" --data-dir "$data" 2>/dev/null \
    | grep -E '^run [0-9]+:|^\{' | sed -E 's/, [0-9.]+ s(,|$)/\1/; s/"wall_seconds":[0-9.]+,//'
  rm -rf "$data"
}
for case in "1 5" "2 5" "3 5" "4 5" "5 5" "1 50" "2 50"; do
  read -r seed runs_of_session <<<"$case"
  a=$(session "$native")
  b=$(session "${node[@]}" build/web/app/flonkit.js)
  state_a=$(grep -o '"state":"[0-9a-f]*"' <<<"$a" | cut -d'"' -f4)
  state_b=$(grep -o '"state":"[0-9a-f]*"' <<<"$b" | cut -d'"' -f4)
  if [ -z "$state_a" ] || [ -z "$state_b" ] || [ "$(sed 's/"state":"[0-9a-f]*"//' <<<"$a")" != "$(sed 's/"state":"[0-9a-f]*"//' <<<"$b")" ]; then
    echo "seed $seed, $runs_of_session runs: the games differ" >&2
    diff <(echo "$a") <(echo "$b") | head -n 8 >&2 || true
    games_differ=1
  elif [ "$state_a" = "$state_b" ]; then
    echo "seed $seed, $runs_of_session runs: the same game, the same state $state_a"
  else
    echo "seed $seed, $runs_of_session runs: the same scores, gems, frames and ball; state native $state_a, wasm $state_b"
    [ "${WEB_TEST_SAME_STATE:-0}" = 1 ] && games_differ=1
  fi
done
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ] && [ "$games_differ" -eq 0 ]
