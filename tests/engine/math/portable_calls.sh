#!/usr/bin/env bash
# Fails when code whose results can enter the game's state calls the C library's elementary
# functions (sin, cos, pow, exp...) in place of engine::portable's: C libraries differ in the
# last bit, and a replay would drift between the native and the web build.
# The line is drawn at painting: pictures, meshes and sounds (game/art), the mixer
# (engine/audio) and the window, GL and audio backends never feed the state and may use them.
# sqrt, fabs, floor, ceil, trunc, round and fmod are exact everywhere and allowed.
#   portable_calls.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../../.." && pwd)}
painting=(game/art engine/audio engine/backends/audio engine/backends/gl engine/backends/sdl)

names='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p'
names+='|pow|hypot|cbrt|erf|erfc|tgamma|lgamma|sincos'
# A call (plain, std:: or :: qualified, or the compiler's builtin, with the f and l forms), a
# mention of std::name (a function passed along), or a using-declaration that brings them in.
call="(^|[^A-Za-z0-9_.>:])(std::|::)?(__builtin_)?($names)[fl]?[[:space:]]*\\("
named="std::($names)[fl]?([^A-Za-z0-9_]|\$)"
using="using[[:space:]]+(namespace[[:space:]]+std([^A-Za-z0-9_:]|\$)|std::($names)[fl]?([^A-Za-z0-9_]|\$))"
pattern="$call|$named|$using"

# Definitions of the C library's names are where the portable functions take its place for
# a library we link (Box2D), not calls.
definition="^[[:space:]]*(float|double|void)[[:space:]]+($names)[fl]?\\("
# Code only: what follows // is left out.
scan() {
  awk -v pat="$pattern" -v def="$definition" \
    '{ code = $0; sub(/\/\/.*/, "", code); if (code ~ pat && code !~ def) print FILENAME ":" FNR ": " $0 }' "$@"
}

# The pattern itself, on lines it must and must not catch.
flagged=('float s = std::sin(a);' 'y = sinf(x);' 'return ::pow(b, e);' 'auto f = std::exp;' 'using std::cos;'
  'using namespace std;' 'z = __builtin_atan2f(y, x);' 'v *= log (2.0);' 'std::sincos(a, &s, &c);'
  'float y = sinf(x);')
passed=('float s = portable::Sin(a);' 'spdlog::log(level, text);' 'Log().info("x");' 'logger.log(x);'
  'float c = std::sqrt(x) + std::fabs(y) + std::fmod(t, 1.0f);' '// sin(x) is odd' 'float cosine = 1;'
  'costume->exp(1);' 'using std::swap;' 'float expected = 2;' 'float sinf(float x) noexcept { return Sin(x); }')
sample=$(mktemp)
trap 'rm -f "$sample"' EXIT
for line in "${flagged[@]}"; do
  printf '%s\n' "$line" >"$sample"
  [ -n "$(scan "$sample")" ] || { echo "the scan misses: $line"; exit 1; }
done
for line in "${passed[@]}"; do
  printf '%s\n' "$line" >"$sample"
  [ -z "$(scan "$sample")" ] || { echo "the scan wrongly flags: $line"; exit 1; }
done

cd "$root"
prune=()
for dir in "${painting[@]}"; do prune+=(-path "./$dir" -prune -o); done
mapfile -t files < <(find ./engine ./game ./platform ./app "${prune[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print |
  sort)
[ "${#files[@]}" -gt 100 ] || { echo "found only ${#files[@]} sources under $root"; exit 1; }
found=$(scan "${files[@]}")
if [ -n "$found" ]; then
  echo "C library elementary functions where results enter the game's state; use engine::portable:"
  echo "$found"
  exit 1
fi
echo "no C library elementary functions in ${#files[@]} files of the simulation"
