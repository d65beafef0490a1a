#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need; skips what is already there.
# With --web, also what the web build needs (tools/web-deps.sh asks for it).
# Runs apt-get as root, through sudo otherwise. When another package installation is running,
# waits for it (up to five minutes) instead of failing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 libspdlog-dev libcli11-dev libstb-dev nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libbox2d-dev
  fonts-dejavu-core tzdata
  xvfb xauth libgl1-mesa-dri
  xdotool
  mesa-utils
  desktop-file-utils
  time
  chrony
  clang-14 libclang-rt-14-dev
)
# The web build: emscripten, the tools that unpack Debian's source packages and generate
# SQLite's amalgamation, and GoogleTest's source; the browser the page's test drives, and npm
# for its puppeteer-core (unless node came with its own npm).
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten dpkg-dev tcl googletest chromium)
  command -v npm >/dev/null || packages+=(npm)
fi
lock_wait_seconds=300

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
# dpkg's lock is waited for by apt-get itself.
apt=("${sudo[@]}" apt-get -o "DPkg::Lock::Timeout=$lock_wait_seconds")

# apt-get update does not wait for the lock of the package lists: try again while another
# apt-get holds it.
update_lists() {
  local out waited=0
  until out=$("${apt[@]}" update -qq 2>&1); do
    if ! grep -q "Could not get lock" <<<"$out" || [ "$waited" -ge "$lock_wait_seconds" ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "Another package installation is running; waiting for it to finish..."
    sleep 5
    waited=$((waited + 5))
  done
  if [ -n "$out" ]; then printf '%s\n' "$out"; fi
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
update_lists
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
