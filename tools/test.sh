#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset ci >/dev/null
cmake --build build/ci -j"$(nproc)"
ctest --test-dir build/ci -j"$(nproc)" --output-on-failure
