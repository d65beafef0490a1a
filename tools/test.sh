#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs the whole suite,
# then the web build's suite under node and its games against the native build's
# (FLONKIT_WEB_TESTS=0 leaves the web build out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset ci >/dev/null
cmake --build build/ci -j"$(nproc)"
ctest --test-dir build/ci -j"$(nproc)" --output-on-failure
if [ "${FLONKIT_WEB_TESTS:-1}" != 0 ]; then
  bash tools/web-test.sh build/ci/app/flonkit
fi
