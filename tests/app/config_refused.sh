#!/usr/bin/env bash
# The game does not start on a faulty configuration: it names the file and the key and exits
# with 2, whether the file was named with --config or found in the config folder.
set -euo pipefail
flonkit="$1"
example="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"

expect_refusal() {  # what to look for on stderr, then the arguments
  local wanted="$1" status=0
  shift
  "$flonkit" --headless --quit-after 0.1 "$@" 2> "$dir/err" > /dev/null || status=$?
  [ "$status" -eq 2 ] || { echo "exit $status, not 2, for: $*"; cat "$dir/err"; exit 1; }
  grep -qF "$wanted" "$dir/err" || { echo "unclear refusal for $*:"; cat "$dir/err"; exit 1; }
}

echo '{"desktop": {"ads": {"loadLatency": "soon"}}}' > "$dir/bad.json"
expect_refusal "$dir/bad.json: desktop.ads.loadLatency: expected a number" --config "$dir/bad.json"
expect_refusal "$dir/none.json: no such configuration file" --config "$dir/none.json"

mkdir -p "$dir/config/flonkit"
echo '{"networkTime": {"prot": 123}}' > "$dir/config/flonkit/config.json"
expect_refusal "$dir/config/flonkit/config.json: networkTime.prot: unknown key"

"$flonkit" --headless --quit-after 0.1 --config "$example" > /dev/null
echo "configuration refusals: ok"
