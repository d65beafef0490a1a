#!/usr/bin/env bash
# Installs what is missing, builds in release and starts the game: in a window where there is
# a display, otherwise the headless demo. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j"$(nproc)" --target flonkit
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/app/flonkit "$@"
else
  # No display: the bot plays a few runs headless and prints a line for each.
  exec ./build/release/app/flonkit --headless --autoplay --runs 5 "$@"
fi
