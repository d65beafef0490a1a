#!/usr/bin/env bash
# Fuzzes every reader of outside input for a bounded time: builds the fuzz preset (clang,
# libFuzzer, ASan and UBSan), then runs each target of fuzz/ for SECONDS (default 60) from its
# seed corpus, and prints each target's executions and time. New inputs the fuzzer finds go to
# build/fuzz/corpus/<target>/ (the seeds in fuzz/corpus/ stay as they are); a crash, hang, leak
# or sanitizer report is saved under build/fuzz/findings/<target>/ and makes the script fail.
#   tools/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || { echo "usage: $0 [seconds-per-target] [target...]" >&2; exit 2; }
cd "$root"

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j8 --target flonkit_fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

failed=0
printf '%-20s %12s %8s  %s\n' target executions seconds result
for target in "${targets[@]}"; do
  program=build/fuzz/fuzz/fuzz_$target
  [ -x "$program" ] || { echo "$target: no program $program (is it listed in fuzz/CMakeLists.txt?)" >&2; failed=1; continue; }
  found=build/fuzz/corpus/$target findings=build/fuzz/findings/$target log=build/fuzz/findings/$target.log
  mkdir -p "$found" "$findings"
  start=$(date +%s)
  # -timeout: an input taking this long is a hang; -rss_limit_mb: one using this much is a finding.
  status=0
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$found" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  elapsed=$(( $(date +%s) - start ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    result="no finding"
  else
    result="FINDING (exit $status): $(ls -t "$findings" | head -1), log $log"
    failed=1
  fi
  printf '%-20s %12s %8s  %s\n' "$target" "${runs:-?}" "$elapsed" "$result"
done
exit $failed
