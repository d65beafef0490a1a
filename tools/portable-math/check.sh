#!/usr/bin/env bash
# Builds Digest.cpp with every compiler at hand (g++ and clang++ natively; emcc to wasm, run
# under node) and checks that each prints the digest in expected.txt: the engine's portable
# maths and its noise give the same bits whichever C library and compiler built the game, so a recording
# replays alike in the native and the web build.
#   check.sh [--require-wasm]    (without emcc and node the wasm build is skipped, and said so,
#                                 unless --require-wasm makes that a failure)
# A change to the portable functions that alters their results changes the digest: recordings
# made by earlier builds then replay differently. If that is meant, write the new digest into
# expected.txt in the same commit.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
require_wasm=0
[ "${1:-}" = --require-wasm ] && require_wasm=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources=("$here/Digest.cpp" "$root/engine/math/Portable.cpp" "$root/engine/math/Mathf.cpp")
flags=(-std=c++20 -O2 -ffp-contract=off -I"$root" -I/usr/include/stb)
failed=0

compare() {  # name, output file
  if diff -u "$here/expected.txt" "$2" >"$work/diff"; then
    echo "$1: same digest"
  else
    echo "$1: DIFFERENT digest:"
    cat "$work/diff"
    failed=1
  fi
}

checked=0
seen=" "
for cxx in g++ clang++ clang++-14; do
  path=$(command -v "$cxx") || continue
  path=$(readlink -f "$path")
  case "$seen" in *" $path "*) continue ;; esac
  seen+="$path "
  "$cxx" "${flags[@]}" "${sources[@]}" -o "$work/digest-$cxx"
  "$work/digest-$cxx" >"$work/$cxx.txt"
  compare "$cxx ($("$cxx" -dumpversion))" "$work/$cxx.txt"
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || { echo "no native C++ compiler found"; exit 1; }

if command -v emcc >/dev/null && command -v node >/dev/null; then
  # Debian's emcc finds its node modules there; node 20 needs the flag for 3.1.6's output.
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
  node_flags=()
  node --no-experimental-fetch -e 0 2>/dev/null && node_flags=(--no-experimental-fetch)
  emcc "${flags[@]}" "${sources[@]}" -o "$work/digest.js"
  node "${node_flags[@]}" "$work/digest.js" >"$work/wasm.txt"
  compare "wasm ($(emcc --version | head -n 1 | sed 's/.*) //'), node $(node --version))" "$work/wasm.txt"
elif [ "$require_wasm" -eq 1 ]; then
  echo "wasm: emcc or node missing"
  exit 1
else
  echo "wasm: skipped (emcc or node not installed)"
fi
exit "$failed"
