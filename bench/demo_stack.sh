#!/bin/sh
# demo_stack.sh -- time and peak memory of writing a demo stack (two lost sections, a fold, a noise section).
# Usage: bench/demo_stack.sh [build-folder] [sections] [size]   (defaults: build, 100, 1024)
# Needs GNU time (/usr/bin/time, Debian package "time").
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
sections=${2:-100}
size=${3:-1024}

if [ ! -x /usr/bin/time ]; then
  echo "demo_stack.sh: /usr/bin/time is missing; install the package \"time\"" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target pairreg_demo_stack >/dev/null
generate=$build/tools/demopair/pairreg_demo_stack

work=$(mktemp -d "${TMPDIR:-/tmp}/demo-stack-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

third=$((sections / 3))
/usr/bin/time -f '%e %M' -o "$work/time" "$generate" "$sections" "$size" "$work/stack" 1 \
  --missing "$third,$((2 * third))" --fold "$((third + 1))" --noise-section "$((sections / 2))"
read -r seconds kilobytes < "$work/time"
echo "sections size seconds seconds-per-section peak-MB"
echo "$sections $size $seconds $(echo "$seconds $sections" | awk '{printf "%.3f", $1 / $2}') $((kilobytes / 1024))"
