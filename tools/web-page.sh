#!/usr/bin/env bash
# Builds the game's page (build/web/page, with tools/web-deps.sh's libraries first, once) and
# serves it on loopback for a browser: open the address it prints (default
# http://127.0.0.1:8080/) in Chromium or Firefox. Ctrl-C stops it.
#
# Usage: tools/web-page.sh [port]   (0 picks a free one)
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
bash tools/web-deps.sh
emcmake cmake --preset web >/dev/null
cmake --build build/web -j"${WEB_PAGE_JOBS:-6}" --target flonkit_page
exec python3 tools/web/serve.py build/web/page --port "${1:-8080}"
