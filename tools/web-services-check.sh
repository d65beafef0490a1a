#!/usr/bin/env bash
# The web build's mobile services in a real browser: builds a small page of them
# (tools/web-services/ServicesCheck.cpp) against the web build's libraries, serves it with a
# few replies of its own (tools/web-services/serve.js) and opens it in Debian's Chromium through
# puppeteer-core (installed from npm into build/web-services-check), once for each kind of time
# source; then checks what the page said: downloads of this origin and another with and without
# CORS, a body over its limit, a slow server, the network time from a Date the page may or may
# not read, a new tab and a refused address, a share after a click (the picture downloaded, the
# message on the clipboard) and a reminder as the browser's notification.
#
# Usage: tools/web-services-check.sh     (exit 77 when Chromium is not installed)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/web-services-check
chromium=${CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then
  echo "web-services-check: no Chromium at $chromium (Debian's chromium package, or CHROMIUM=...)" >&2
  exit 77
fi
export NODE_PATH=/usr/share/nodejs CHROMIUM=$chromium

bash tools/web-deps.sh
emcmake cmake --preset web >/dev/null
cmake --build build/web -j"${WEB_TEST_JOBS:-6}" --target flonkit_app
mkdir -p "$out"
if [ ! -d "$out/node_modules/puppeteer-core" ]; then
  (cd "$out" && npm init -y >/dev/null && npm install --silent --no-audit --no-fund puppeteer-core@22)
fi
cp tools/web-services/*.js tools/web-services/index.html "$out/"

# The page links the web build's libraries as the game does, without the tests' node file system.
deps=$root/build/web-deps/prefix/lib
web=$root/build/web
em++ -O2 -std=c++20 -pthread -fexceptions -DFMT_HEADER_ONLY -Wno-deprecated-experimental-coroutine \
  -I"$root" -isystem "$root/tools/web/compat" -isystem "$root/build/web-deps/prefix/include" \
  -c tools/web-services/ServicesCheck.cpp -o "$out/ServicesCheck.o"
em++ -O2 -pthread -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=8MB \
  -sPTHREAD_POOL_SIZE=12 -sENVIRONMENT=web,worker -Wno-pthreads-mem-growth \
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1 "$out/ServicesCheck.o" -o "$out/check.js" \
  "$web/app/libflonkit_app.a" "$web/game/libflonkit_game.a" "$web/engine/libflonkit_physics.a" "$deps/libbox2d.a" \
  "$web/engine/libflonkit_ui.a" "$web/engine/libflonkit_audio.a" "$web/platform/libflonkit_platform.a" \
  "$web/engine/libflonkit_render.a" "$web/engine/libflonkit_engine.a" "$deps/libsqlite3.a" "$deps/libstb.a" \
  "$deps/libSDL2.a" "$deps/libSDL2_ttf.a" "$deps/libfreetype.a" "$deps/libpugixml.a" "$deps/libjpeg.a"

port=$((20000 + RANDOM % 20000))
node "$out/serve.js" "$port" "$out" >"$out/serve.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
sleep 1

failed=0
expect() {  # expect LOG PATTERN: the page said it
  if ! grep -Eq -- "$2" "$1"; then
    echo "web-services-check: $(basename "$1" .log): expected a line matching: $2" >&2
    failed=1
  fi
}
for case in "same /time none" "exposed other:/time-cors none" "hidden other:/time-hidden unreadable"; do
  read -r name time answer <<<"$case"
  log=$out/$name.log
  rm -rf "$out/downloads-$name"
  mkdir -p "$out/downloads-$name"
  timeout 120 node "$out/drive.js" "$port" "$time" "$out/downloads-$name" >"$log" 2>&1 || true
  expect "$log" '^GET /catalogue: none status 200, 12 bytes'
  expect "$log" '^GET /big: too-large'
  expect "$log" '^GET /slow: timed-out'
  expect "$log" '^GET other-origin /catalogue-cors: none status 200'
  expect "$log" '^GET other-origin /catalogue \(no CORS\): cannot-connect'
  expect "$log" "^TIME [^ ]*: $answer"
  expect "$log" '^NEW TAB https://example.org/flonkit'
  expect "$log" '^open javascript: not an http'
  expect "$log" '^TOAST Picture downloaded; the message is on the clipboard'
  expect "$log" '^CLIPBOARD "I got 42 points in Flonkit"'
  expect "$log" '^DOWNLOADED share-[0-9TZ-]+\.png [1-9][0-9]* bytes'
  expect "$log" '^NOTIFICATION Flonkit \| Come back for more flonkits!'
  echo "web-services-check: $name: $(grep -E '^TIME' "$log" || echo 'no time')"
done
if [ "$failed" != 0 ]; then
  echo "web-services-check: failed; the page's lines are in $out/*.log" >&2
  exit 1
fi
echo "web-services-check: every service answered in Chromium as expected"
