#!/usr/bin/env bash
# The page's first frame against the native build's, side by side in one run: each round
# measures the windowed game natively (tools/measure-window.sh: the game on its home screen at
# 540x960 under Xvfb and software GL, its first frame from its start, a first launch with no
# settings kept) and then loads the page in headless Chromium (tools/web/page-start.js: a first
# visit in a browser of its own, the browser open a moment before, and a second visit), the two
# alternating so that both see the same load on the machine. The floors are measured in the same
# rounds: natively the bare window presenting one triangle (bench/bare_gl --triangle), in the
# browser the same program as a page of its own (build/web/bare-page, served and loaded as the
# game's page is) and a page with no program that draws the triangle with WebGL2 from JavaScript
# (build/web/webgl-page: what the browser alone costs). Prints every round, the medians, the
# page's first frame over the native one and the goal (at most twice), and each over its floor.
#
# Usage: tools/measure-page-start.sh [rounds=5]
#   needs build/ci (flonkit, bench/bare_gl), build/web/page and puppeteer-core in
#   build/page-test-npm (tools/web-test.sh builds and installs them); `taskset -c 0,1` in front
#   measures as on CI's two cores. STEPS=1 lists every step of each page load. OTHER_PAGE=DIR
#   measures another build's page too, in the same rounds (an older one, to compare).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-5}"
native="$root/build/ci"
page="$root/build/web/page"
modules="$root/build/page-test-npm/node_modules"
bare_page="$root/build/web/bare-page"
webgl_page="$root/build/web/webgl-page"
for f in "$native/app/flonkit" "$native/bench/bare_gl" "$page/flonkit.wasm" "$bare_page/bare_gl.wasm" \
         "$webgl_page/index.html" "$modules/puppeteer-core"; do
  [ -e "$f" ] || { echo "measure-page-start: $f is missing (bash tools/web-test.sh builds it)" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

steps=()
[ "${STEPS:-0}" = 1 ] && steps=(--steps)
for r in $(seq "$rounds"); do
  echo "round $r of $rounds" >&2
  # One launch of the bare window with its triangle and one of the game, 1 s each; its per-run
  # row gives both first frames ("bare first ... | flonkit first ...").
  BARE_ARGS=--triangle FLONKIT_ARGS="--window-size 540x960" bash "$root/tools/measure-window.sh" "$native" 1 1 \
    >"$work/native.out" 2>&1 || { cat "$work/native.out" >&2; exit 1; }
  awk '/^bare .*\| flonkit/ { for (i = 1; i <= NF; i++) if ($i == "flonkit") { print $(i + 1); exit } }' \
    "$work/native.out" >>"$work/native"
  awk '/^bare .*\| flonkit/ { print $2; exit }' "$work/native.out" >>"$work/native-bare"
  for which in page ${OTHER_PAGE:+other} bare webgl; do
    case "$which" in
      page) dir="$page" ;;
      other) dir="$OTHER_PAGE" ;;
      bare) dir="$bare_page" ;;
      webgl) dir="$webgl_page" ;;
    esac
    node "$root/tools/web/page-start.js" "$dir" "$modules" 1 "${steps[@]}" >"$work/$which.out" 2>&1 ||
      { cat "$work/$which.out" >&2; exit 1; }
    [ "$r" = 1 ] && [ "$which" = page ] && sed -n '1,4p' "$work/$which.out" >"$work/page.head"
    grep -v '^{' "$work/$which.out" | sed -n '5,$p' | grep -v 'medians$' >>"$work/$which.rows"
    tail -n 1 "$work/$which.out" >>"$work/$which.json"
  done
done

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "The native game's first frame from its start, ms (tools/measure-window.sh, $rounds rounds, $(nproc) cores):"
tr '\n' ' ' <"$work/native" && echo
echo "The native bare window's one triangle (bench/bare_gl --triangle), ms:"
tr '\n' ' ' <"$work/native-bare" && echo
native_ms="$(median <"$work/native")"
bare_ms="$(median <"$work/native-bare")"
first_of() {  # the medians of a page's first visit, asked for as the browser starts, second visit
  local json="$work/$1.json"
  echo "$(sed -n 's/.*"firstFrameMs":\[\([0-9]*\)\].*/\1/p' "$json" | median)" \
    "$(sed -n 's/.*"launch":\([0-9.]*\).*/\1/p' "$json" | median)" \
    "$(sed -n 's/.*"again":\([0-9.]*\).*/\1/p' "$json" | median)"
}
read -r floor_ms floor_launch floor_again < <(first_of bare)
read -r webgl_ms webgl_launch webgl_again < <(first_of webgl)
for which in page ${OTHER_PAGE:+other}; do
  echo
  [ "$which" = page ] && echo "The page in Chromium ($page):" || echo "The other page in Chromium ($OTHER_PAGE):"
  cat "$work/page.head" "$work/$which.rows"
  read -r page_ms launch_ms again_ms < <(first_of "$which")
  awk -v n="$native_ms" -v p="$page_ms" -v l="$launch_ms" -v a="$again_ms" 'BEGIN {
    printf "medians: native %.0f ms; the page %.0f ms at a first visit (%.2fx native; goal at most 2x: %s), ", n, p, p / n,
      (p <= 2 * n ? "met" : "MISSED")
    printf "%.0f ms asked for as the browser starts (%.2fx), %.0f ms at a second visit (%.2fx)\n", l, l / n, a, a / n
  }'
  # Our own part is what the page takes beyond its floor; the goal leaves it twice the native
  # game's first frame less the floor.
  awk -v p="$page_ms" -v l="$launch_ms" -v a="$again_ms" -v f="$floor_ms" -v fl="$floor_launch" -v fa="$floor_again" \
      -v n="$native_ms" -v b="$bare_ms" 'BEGIN {
    printf "over its floor (the bare window'"'"'s page, %.0f ms): %.2fx at a first visit, %.2fx as the browser starts, %.2fx at a second visit\n", f, p / f, l / fl, a / fa
    budget = 2 * n - f
    printf "our own part %.0f ms (the native game'"'"'s own %.0f ms over its bare window); the goal leaves it %.0f ms: %s\n", p - f, n - b, budget,
      (p - f <= budget ? "met" : "MISSED")
  }'
done
echo
echo "The floors in Chromium, ms from the navigation (first visit, asked for as the browser starts, second visit):"
printf "  the bare window's page  %6.0f %6.0f %6.0f   (%.2fx the native bare window's %.0f ms)\n" \
  "$floor_ms" "$floor_launch" "$floor_again" "$(awk -v f="$floor_ms" -v b="$bare_ms" 'BEGIN { print f / b }')" "$bare_ms"
printf "  WebGL2 from JavaScript  %6.0f %6.0f %6.0f\n" "$webgl_ms" "$webgl_launch" "$webgl_again"
