#!/usr/bin/env bash
# What a frame and a launch cost: the game on its home screen, in a run with the HUD (the bot
# playing) and in the shop, against Mesa's gears demo (glxgears) and one shaded triangle
# (bench/bare_gl --triangle), side by side on one virtual X display of 540x960, every program
# with one rasterizer thread (LP_NUM_THREADS=1). Every case runs RUNS times, the cases alternating;
# the table shows medians and prints in Markdown.
#
# How each figure is taken, the same way for every program: bench/present_probe.so is loaded
# into it (LD_PRELOAD) and sees each frame presented (SDL_GL_SwapWindow, glXSwapBuffers).
#   CPU per frame      the process's CPU time (all its threads) over the frames it presented,
#                      from its first present FROM seconds after launch (the tours are on their
#                      screen by then) to its exit SECONDS later. glxgears draws as fast as it
#                      can, and once more held to 120 frames a second by the probe (sleeping
#                      before each present) as the others pace themselves.
#   draw calls         the game's own count (its closing "window:" line, from the tour's measure
#                      step); glxgears's calls to glCallList as the probe counts them; the
#                      triangle draws one.
#   first frame        from launch (the time just before exec) to the first present returning;
#                      warm: with Mesa's shader cache filled by an earlier run; cold: without it
#                      (MESA_SHADER_CACHE_DISABLE=true), as at a first launch.
#   peak memory        the process's peak RSS (GNU time).
#   memory shares      from /proc/PID/smaps at the FROM present: the Rss of each mapping. Files
#                      by who brings them: the window's are what bare_gl links (SDL, the C and
#                      C++ runtimes, X, sound), which any SDL window maps; the GL's the rest of
#                      what the triangle maps (what the GL loads at run time, its shared-memory
#                      images, its shader cache); ours whatever else the game maps (our binary,
#                      the libraries only it uses). The anonymous memory ([heap] and unnamed
#                      mappings) split by a heap profile of the same moment (bench/alloc_probe.so
#                      in one more run): what blocks and mappings our code and libraries hold is
#                      ours, the window libraries' theirs, the rest (the GL's blocks, the
#                      allocator's slack, thread stacks) the GL's.
# The software GL's floor for a run: the run's own GL calls, recorded once with apitrace (the game
# playing seed 1, as in the run case) and replayed by glretrace as fast as it goes. The replay
# draws exactly the run's frames (the same pixels, shaders, draws and uploads) with nothing of the
# game around it: its CPU per frame is what the GL costs for that picture, and the run's CPU per
# frame less the replay's is the game's own part. glretrace presents through a GL it loads itself,
# out of the probe's sight, so its CPU per frame is taken from two replays, the whole trace and
# its first 300 frames (the start-up): the difference of their CPU over the difference of their
# frames. glretrace's reading of the trace counts on the GL's side, a small part of a frame.
# Then the frames per second and late frames of a scripted visit at the game's default
# rasterizer threads (tools/measure-session.sh).
#
# Usage: tools/measure-frame-cost.sh [build-dir=build/release] [seconds=6] [runs=3]
#   FROM=5: seconds from launch before the frames count
#   SESSION=0: leaves out the scripted visit
#   MEMORY=1: measures the memory shares alone (the game's three screens and the triangle, once
#             each, warm, no scripted visit): the memory part of the table in a minute or so
#   KEEP=DIR: keeps the runs' smaps and heap profiles there (a profile's lines: "heap|mmap bytes
#             blocks object offset"; `addr2line -f -C -e app/flonkit OFFSET` names our functions)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/release}" && pwd)"
seconds="${2:-6}"
runs="${3:-3}"
from="${FROM:-5}"
game="$build/app/flonkit"
bare="$build/bench/bare_gl"
present="$build/bench/present_probe.so"
allocs="$build/bench/alloc_probe.so"
gears=/usr/bin/glxgears
timer=/usr/bin/time  # Debian's "time" package, for the peak RSS
retrace=/usr/bin/glretrace
if [ ! -x "$retrace" ]; then
  echo "Installing apitrace, for the replay of a run's GL calls..." >&2
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends apitrace >&2
fi
tours="$root/tools/tours"
for f in "$game" "$bare" "$present" "$allocs" "$gears" "$timer" "$retrace" /usr/bin/Xvfb; do
  [ -e "$f" ] || { echo "measure-frame-cost: $f is missing (build it, or run tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
# shellcheck source=tools/virtual-display.sh
source "$root/tools/virtual-display.sh"
start_virtual_display "$work" measure-frame-cost
export LP_NUM_THREADS=1

cases=(home run shop replay gears gears120 triangle)
memory_only="${MEMORY:-0}"
if [ "$memory_only" = 1 ]; then cases=(home run shop triangle) runs=1; fi
# The command of a case that lasts $2 seconds in all.
command_of() {
  local total="$2"
  case "$1" in
    home) echo "$game --tour $tours/home.tour --quit-after $total --data-dir $work/data" ;;
    run) echo "$game --autoplay --seed 1 --quit-after $total --data-dir $work/data" ;;
    shop) echo "$game --tour $tours/shop.tour --quit-after $total --data-dir $work/data" ;;
    gears | gears120) echo "$gears -geometry 540x960" ;;
    triangle) echo "$bare $total --triangle" ;;
  esac
}

# One run of case $1 for $2 seconds in all, counting from $3 s: appends to $work/$1$4 (the
# suffix names warm or cold) "first_ms frames seconds cpu_s draws_per_frame peak_kib" and keeps
# the smaps of the counted stretch's start in $work/$1$4.smaps.N.
measure() {
  local name="$1" total="$2" count_from="$3" kind="$4" out="$work/out" probe="$work/probe" tm="$work/time"
  rm -rf "$work/data" "$probe"
  if [ "$name" = replay ]; then measure_replay "$kind"; return; fi
  local n=1 smaps="" until=""
  [ -f "$work/$name$kind" ] && n=$(($(wc -l <"$work/$name$kind") + 1))
  case "$kind" in "" | .profiled) smaps="$work/$name$kind.smaps.$n" ;; esac
  # glxgears runs until stopped; the others end themselves, the game after its closing figures.
  local pace=""
  case "$name" in gears) until="$total" ;; gears120) until="$total" pace=120 ;; esac
  # shellcheck disable=SC2046 # the command is words
  PROBE_LAUNCH_NS="$(date +%s%N)" PROBE_FROM="$count_from" PROBE_SECONDS="$until" PROBE_PACE="$pace" PROBE_OUT="$probe" \
    PROBE_SMAPS="$smaps" ALLOC_PROBE_OUT="${ALLOC_OUT:-}" SPDLOG_LEVEL=info \
    "$timer" -f "%M" -o "$tm" env LD_PRELOAD="$present${PRELOAD_MORE:-}" $(command_of "$name" "$total") >"$out" 2>&1 ||
    { echo "measure-frame-cost: $name failed:" >&2; cat "$out" >&2; exit 1; }
  [ -s "$probe" ] || { echo "measure-frame-cost: no figures from $name:" >&2; cat "$out" >&2; exit 1; }
  local draws
  case "$name" in
    gears | gears120) draws="$(awk '{ printf "%.1f", $2 ? $5 / $2 : 0 }' "$probe")" ;;
    triangle) draws=1 ;;
    *) draws="$(sed -n 's/.*window: \([0-9.]*\) draw calls per frame.*/\1/p' "$out" | tail -1)" ;;
  esac
  [ -n "$draws" ] || { echo "measure-frame-cost: no draw calls from $name:" >&2; cat "$out" >&2; exit 1; }
  echo "$(awk '{ printf "%s %s %s %s", $1, $2, $3, $4 }' "$probe") $draws $(tail -1 "$tm")" >>"$work/$name$kind"
}

if [ "$memory_only" != 1 ]; then
  echo "Recording a run's GL calls..." >&2
  apitrace trace -o "$work/run.trace" $(command_of run $((from + seconds))) >"$work/trace.out" 2>&1 ||
    { echo "measure-frame-cost: tracing the run failed:" >&2; cat "$work/trace.out" >&2; exit 1; }
  draws_of_trace="$(sed -n 's/.*window: \([0-9.]*\) draw calls per frame.*/\1/p' "$work/trace.out" | tail -1)"
  apitrace trim --frames=0-299 -o "$work/start.trace" "$work/run.trace" >/dev/null 2>&1
  rm -rf "$work/data"
fi
# The replays of the whole trace and of its start: appends to $work/replay$1 a line as measure's,
# its figures the whole replay's less the start's ("-1" for the first frame, which is not a launch's).
measure_replay() {
  local whole start
  whole="$(replay_once "$work/run.trace")" start="$(replay_once "$work/start.trace")"
  echo "$whole $start" | awk -v draws="$draws_of_trace" '{
    printf "-1 %d %.3f %.3f %s %s\n", $1 - $5, $2 - $6, $3 - $7, draws, $4 }' >>"$work/replay$1"
}
replay_once() {  # "frames seconds cpu_s peak_kib" of one replay of the trace $1
  local out="$work/replay.out" tm="$work/time"
  "$timer" -f "%U %S %M" -o "$tm" "$retrace" --benchmark "$1" >"$out" 2>&1 ||
    { echo "measure-frame-cost: replaying $1 failed:" >&2; cat "$out" >&2; exit 1; }
  local frames seconds
  read -r frames seconds < <(sed -n 's/^Rendered \([0-9]*\) frames in \([0-9.]*\) secs.*/\1 \2/p' "$out")
  [ -n "$frames" ] || { echo "measure-frame-cost: no frames from replaying $1:" >&2; cat "$out" >&2; exit 1; }
  awk -v f="$frames" -v s="$seconds" '{ printf "%d %s %.3f %d\n", f, s, $1 + $2, $3 }' "$tm"
}
echo "Filling the shader cache..." >&2
for c in "${cases[@]}"; do [ "$c" = replay ] || measure "$c" 3 1 .fill; done
for r in $(seq "$runs"); do
  echo "Round $r of $runs..." >&2
  for c in "${cases[@]}"; do
    if [ "$memory_only" = 1 ]; then measure "$c" $((from + 1)) "$from" ""; continue; fi
    measure "$c" $((from + seconds)) "$from" ""
    # The replay's first frame is the trace's loading, not a launch's.
    [ "$c" = replay ] || MESA_SHADER_CACHE_DISABLE=true measure "$c" 2 1 .cold
  done
done
echo "Heap profiles..." >&2
for c in home run shop; do
  ALLOC_OUT="$work/$c.alloc" PRELOAD_MORE=":$allocs" measure "$c" $((from + 1)) "$from" .profiled
done

median() {  # of what stdin gives, one number a line
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
col() { [ ! -f "$work/$1" ] || awk -v c="$2" '{ print $c }' "$work/$1" | median; }
cpu_ms() { awk '{ if ($2 > 0) print $4 / $2 * 1000 }' "$work/$1" | median; }
fps() { awk '{ if ($3 > 0) print $2 / $3 }' "$work/$1" | median; }

# Who brings each file. The window's: what bare_gl links (SDL, the C and C++ runtimes, X, sound),
# which any SDL window maps; the GL's: the rest of what the triangle maps (the GL loads it at run
# time); ours: whatever else the game maps, our binary and the libraries only it links.
window_libs="$work/window.libs" bare_maps="$work/bare.maps"
{ realpath "$bare"; ldd "$bare" | awk '/=> \// { print $3 } /^\t\// { print $1 }' | xargs -r realpath; } |
  xargs -n1 basename | sort -u >"$window_libs"
awk '/^[0-9a-f]+-[0-9a-f]+ / && $6 != "" { n = split($6, p, "/"); print p[n] }' "$work"/triangle.smaps.* | sort -u >"$bare_maps"
# "ours", "window" or "gl" for each file name on stdin (the probes: "probe").
owner_of() {
  awk -v window="$window_libs" -v bare="$bare_maps" '
    BEGIN { while ((getline l < window) > 0) w[l] = 1; while ((getline l < bare) > 0) b[l] = 1 }
    { n = split($0, p, "/"); base = p[n]
      print (base ~ /_probe\.so$/) ? "probe" : ($0 == "?") ? "unknown" : (base in w || $0 ~ /^\[/) ? "window" : (base in b) ? "gl" : "ours" }'
}

# KiB of Rss in a smaps file: "ours_files window_files gl_files anon".
shares() {
  local names="$work/names" kinds="$work/kinds"
  awk '/^[0-9a-f]+-[0-9a-f]+ / { print ($6 == "" || $6 == "[heap]") ? "@anon" : $6 }' "$1" >"$names"
  owner_of <"$names" >"$kinds"
  paste -d' ' "$names" "$kinds" | awk -v smaps="$1" '
    { kind[NR] = ($1 == "@anon") ? "anon" : $2 }
    END {
      n = 0
      while ((getline l < smaps) > 0) {
        if (l ~ /^[0-9a-f]+-[0-9a-f]+ /) n++
        else if (l ~ /^Rss:/) { split(l, f); kib[kind[n]] += f[2] }
      }
      printf "%d %d %d %d\n", kib["ours"], kib["window"], kib["gl"], kib["anon"]
    }'
}
# Bytes the heap profile $1 finds held by our code and libraries, by the window's and by all.
held() {
  awk '{ print $4 }' "$1" | while read -r object; do realpath "$object" 2>/dev/null || echo "$object"; done |
    owner_of | paste -d' ' - "$1" |
    awk '{ b[$1] += $3; all += $3 } END { printf "%d %d %d\n", b["ours"], b["window"], all }'
}
# MiB, medians over the runs: "ours window gl ours_files ours_anon window_files window_anon gl_files gl_anon"
share_of() {
  local name="$1" of=() mine win
  read -r mine win _ < <(held "$work/$name.alloc")
  for s in "$work/$name".smaps.*; do shares "$s"; done >"$work/$name.shares"
  for c in 1 2 3 4; do of+=("$(awk -v c="$c" '{ print $c }' "$work/$name.shares" | median)"); done
  awk -v of="${of[0]}" -v wf="${of[1]}" -v gf="${of[2]}" -v anon="${of[3]}" -v mine="$mine" -v win="$win" 'BEGIN {
    mine /= 1024; win /= 1024
    if (mine > anon) mine = anon
    if (mine + win > anon) win = anon - mine
    ga = anon - mine - win
    printf "%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", (of + mine) / 1024, (wf + win) / 1024, (gf + ga) / 1024,
      of / 1024, mine / 1024, wf / 1024, win / 1024, gf / 1024, ga / 1024 }'
}

for c in home run shop; do
  read -r "share_$c" "window_$c" "gl_$c" "ours_files_$c" "ours_anon_$c" "window_files_$c" "window_anon_$c" \
    "gl_files_$c" "gl_anon_$c" < <(share_of "$c")
done
keep() {
  [ -n "${KEEP:-}" ] || return 0
  mkdir -p "$KEEP"
  cp "$work"/*.smaps.* "$work"/*.alloc "$KEEP"/
}
if [ "$memory_only" = 1 ]; then
  echo "Memory shares $from s after launch, MiB of Rss (one run each; files: ours is what the game maps beyond"
  echo "the triangle, the window's what bare_gl links; anonymous: by who holds it per the heap profile, the GL the rest):"
  echo
  echo "| | our own share | ours: files | ours: anonymous | window: files | window: anonymous | GL: files | GL: anonymous and allocator slack |"
  echo "|---|---|---|---|---|---|---|---|"
  for c in home run shop; do
    s="share_$c" of="ours_files_$c" oa="ours_anon_$c" wf="window_files_$c" wa="window_anon_$c" gf="gl_files_$c" ga="gl_anon_$c"
    echo "| $c | ${!s} | ${!of} | ${!oa} | ${!wf} | ${!wa} | ${!gf} | ${!ga} |"
  done
  keep
  exit 0
fi
for c in "${cases[@]}"; do
  declare "cpu_$c=$(cpu_ms "$c")" "draws_$c=$(col "$c" 5)" "warm_$c=$(col "$c" 1)" "cold_$c=$(col "$c.cold" 1)" \
    "peak_$c=$(awk -v k="$(col "$c" 6)" 'BEGIN { printf "%.1f", k / 1024 }')" "fps_$c=$(fps "$c")"
done
warm_replay=""  # the trace's loading, not a launch
v() { local n="$1_$2"; echo "${!n:-}"; }  # the figure $1 of case $2, if there is one
row() {  # label, printf format of one cell, key
  local label="$1" format="$2" key="$3" line
  line="| $label |"
  for c in "${cases[@]}"; do
    # shellcheck disable=SC2059 # the cell's format is the row's
    if [ -n "$(v "$key" "$c")" ]; then line+=" $(printf "$format" "$(v "$key" "$c")") |"; else line+=" – |"; fi
  done
  echo "$line"
}

echo "The game against glxgears and one shaded triangle: $runs runs, alternating, medians; frames counted" \
  "for $seconds s from $from s after launch"
echo "(Xvfb $DISPLAY 540x960x24, Mesa llvmpipe, LP_NUM_THREADS=1 for every program; $(nproc) cores;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg))"
echo
echo "| | home screen | a run with the HUD | shop | the run's GL calls replayed | \`glxgears\` | \`glxgears\` at 120 fps | \`bare_gl --triangle\` |"
echo "|---|---|---|---|---|---|---|---|"
row "CPU per frame" "%.2f ms" cpu
row "draw calls per frame" "%.1f" draws
row "first presented frame, warm shader cache" "%.0f ms" warm
row "first presented frame, cold shader cache" "%.0f ms" cold
row "peak memory" "%.1f MiB" peak
row "our own memory share (Rss)" "%.1f MiB" share
row "the window's libraries: SDL, C/C++ runtime, X, sound (Rss)" "%.1f MiB" window
row "the software GL's share (Rss)" "%.1f MiB" gl
row "frames per second" "%.1f" fps
echo
awk -v run="$(v cpu run)" -v replay="$(v cpu replay)" -v gears="$(v cpu gears)" -v paced="$(v cpu gears120)" -v draws="$(v draws run)" -v cold="$(v cold run)" \
    -v coldhome="$(v cold home)" -v tri="$(v cold triangle)" -v sh="$(v share home)" -v sr="$(v share run)" \
    -v ss="$(v share shop)" '
function ok(met) { return met ? "met" : "MISSED" }
BEGIN {
  most = sh; if (sr > most) most = sr; if (ss > most) most = ss
  printf "- CPU per frame in a run: %.2fx glxgears'"'"'s as fast as it goes, %.2fx at 120 fps (goal at most 2x: %s)\n",
    run / gears, run / paced, ok(run / gears <= 2)
  printf "  of it the GL drawing the run'"'"'s frames alone (the replay) %.2f ms, %.2fx glxgears'"'"'s: the floor for that picture;\n", replay, replay / gears
  own = run - replay
  if (own > 0)
    printf "  the game'"'"'s own part %.2f ms, %.2fx glxgears'"'"'s (goal at most 2x: %s)\n", own, own / gears, ok(own / gears <= 2)
  else
    printf "  the game'"'"'s own part under what this tells apart: the replay alone cost %.2f ms more (goal at most 2x: met)\n", -own
  printf "- draw calls per frame in a run: %.1f (goal at most 10: %s)\n", draws, ok(draws <= 10)
  printf "- cold first frame: %.2fx the triangle'"'"'s at the home screen, %.2fx in a run (goal at most 2x: %s)\n",
    coldhome / tri, cold / tri, ok(coldhome / tri <= 2 && cold / tri <= 2)
  printf "- our own memory share: at most %.1f MiB of the three screens (goal at most 20 MiB: %s)\n", most, ok(most <= 20)
}'
echo
echo "Memory shares at the counted stretch's start, MiB of Rss (files: ours is what the game maps beyond the"
echo "triangle, the window's what bare_gl links; anonymous: by who holds it per the heap profile, the GL the rest):"
echo
echo "| | ours: files | ours: anonymous | window: files | window: anonymous | GL: files | GL: anonymous and allocator slack |"
echo "|---|---|---|---|---|---|---|"
for c in home run shop; do
  echo "| $c | $(v ours_files "$c") | $(v ours_anon "$c") | $(v window_files "$c") | $(v window_anon "$c") |" \
    "$(v gl_files "$c") | $(v gl_anon "$c") |"
done
echo
echo "Each run (first ms, frames, seconds, CPU s, draws per frame, peak KiB):"
for c in "${cases[@]}"; do
  sed "s/^/$c warm: /" "$work/$c"
  [ ! -f "$work/$c.cold" ] || sed "s/^/$c cold: /" "$work/$c.cold"
done
keep
if [ "${SESSION:-1}" = 1 ]; then
  echo
  echo "A scripted visit at the game's default rasterizer threads:"
  (unset LP_NUM_THREADS; "$root/tools/measure-session.sh" "$build" 1) | grep -v '^ *late frames by\|^ \{4\}'
fi
