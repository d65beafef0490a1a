#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs the whole suite,
# then the web build's suite under node and its games against the native build's
# (FLONKIT_WEB_TESTS=0 leaves the web build out). Each phase says how many seconds it took,
# and the last line sums them up.
set -euo pipefail
cd "$(dirname "$0")/.."
took=()
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  took+=("$name $((SECONDS - start)) s")
  echo "test.sh: $name took $((SECONDS - start)) s"
}
native_build() {
  cmake --preset ci >/dev/null
  cmake --build build/ci -j"$(nproc)"
}
# The web build's packages come in the same installation, rather than in a second one later.
web=()
if [ "${FLONKIT_WEB_TESTS:-1}" != 0 ]; then web=(--web); fi
phase packages bash tools/install-deps.sh "${web[@]}"
phase "native build" native_build
phase "native tests" ctest --test-dir build/ci -j"$(nproc)" --output-on-failure
if [ "${FLONKIT_WEB_TESTS:-1}" != 0 ]; then
  phase "web build and tests" bash tools/web-test.sh build/ci/app/flonkit
fi
summary=$(printf '%s, ' "${took[@]}")
echo "test.sh: ${summary%, }; $SECONDS s in all"
