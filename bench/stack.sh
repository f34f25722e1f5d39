#!/bin/sh
# stack.sh -- pairreg_stack on a demo stack against its truth: accuracy, drift and the chained pair maps side
# by side, the time of each stage against the pair registrations, and peak memory.
# Usage: bench/stack.sh [build-folder] [sections] [size] [seed] [work-folder]
#   (defaults: build, 100, 1024, 11, a temporary folder). The stack has two lost sections (at a third and
#   two thirds), a folded one after the first loss and a noise section in the middle, as the goals ask.
# Needs GNU time (/usr/bin/time, Debian package "time").
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
sections=${2:-100}
size=${3:-1024}
seed=${4:-11}
work=${5:-}

if [ ! -x /usr/bin/time ]; then
  echo "stack.sh: /usr/bin/time is missing; install the package \"time\"" >&2
  exit 1
fi
# Benchmark programs are opt-in; configuring again keeps the folder's other settings.
cmake -S "$top" -B "$build" -DPAIRREG_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target pairreg_demo_stack pairreg_stack pairreg_stack_error stack_chain >/dev/null
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/stack-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT INT TERM
fi

third=$((sections / 3))
if [ ! -f "$work/stack/sections.lst" ]; then
  "$build/tools/demopair/pairreg_demo_stack" "$sections" "$size" "$work/stack" "$seed" \
    --missing "$third,$((2 * third))" --fold "$((third + 1))" --noise-section "$((sections / 2))" >/dev/null
fi

rm -rf "$work/out" "$work/chain" "$work/volume.tif"
/usr/bin/time -f '%e %M' -o "$work/time" "$build/tools/stack/pairreg_stack" "$work/stack/sections.lst" \
  "$work/out" --volume "$work/volume.tif" --render-scale 1 2> "$work/log"
read -r seconds kilobytes < "$work/time"

# The stages' own lines say how long each took; the pairs' seconds are in their summary.
stage() { grep "$1: .* in [0-9.]* s" "$work/log" | sed 's/.* in \([0-9.]*\) s.*/\1/' | awk '{s += $1} END {printf "%.1f", s}'; }
pairs=$(awk -F'\t' 'NR > 1 && $3 == "registered" {s += $7; n++} END {printf "%.1f %d", s, n}' "$work/out/pairs/summary.tsv")
prealign=$(stage pre-alignment)
solve=$(stage "global solve")
render=$(stage render)
quality=$(stage quality)
echo "stack: $sections sections of ${size}^2, seed $seed: ${seconds} s wall, peak $((kilobytes / 1024)) MB"
echo "pair registrations (seconds, pairs): $pairs"
echo "own work: pre-alignment ${prealign} s, solve ${solve} s, quality report ${quality} s, render (scale 1, volume) ${render} s"
echo "$prealign $solve $quality $render $pairs" | awk '{printf "own work / pair registrations: %.1f %%\n", 100 * ($1 + $2 + $3 + $4) / $5}'
grep -E "sections solved" "$work/log"
awk -F'\t' 'NR > 2 && $3 != "solved" {print "  z " $1 ": " $3 " " $9}' "$work/out/stack.tsv"

"$build/bench/stack_chain" "$work/stack/sections.lst" "$work/out" "$work/chain" >/dev/null
echo "--- solved stack"
"$build/tools/demopair/pairreg_stack_error" "$work/stack" "$work/out" | tail -4
echo "--- chained pair maps"
"$build/tools/demopair/pairreg_stack_error" "$work/stack" "$work/chain" | tail -4
echo "--- worst sections of the solved stack (z, RMS px)"
"$build/tools/demopair/pairreg_stack_error" "$work/stack" "$work/out" | awk -F'\t' '$3 == "measured" {print $1, $4}' | sort -k2 -g -r | head -5 | tr '\n' ';'
echo
