#!/bin/sh
# pairalign.sh -- whole-pair timings of pairalign on demo pairs of 1024 and 2048 pixels, and the peak memory of a 4096 pair.
# Usage: bench/pairalign.sh [build-folder] [runs-at-1024]   (defaults: build, 5; 2048 gets half the runs)
# Needs GNU time (/usr/bin/time, Debian package "time").
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
# The pairs are aligned from their own folders: the programs need an absolute path.
case "$build" in /*) ;; *) build=$PWD/$build ;; esac

if [ ! -x /usr/bin/time ]; then
  echo "pairalign.sh: /usr/bin/time is missing; install the package \"time\"" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target pairalign pairreg_demo_pair >/dev/null
pairalign=$build/tools/pairalign/pairalign
generate=$build/tools/demopair/pairreg_demo_pair

work=$(mktemp -d "${TMPDIR:-/tmp}/pairalign-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Runs pairalign on the demo pair in $1, appending "seconds kilobytes" to $2.
align() {
  (cd "$1" && /usr/bin/time -f '%e %M' -a -o "$2" \
    "$pairalign" image.pgm reference.pgm cmaps/identity.map registered.map 2>/dev/null)
}

echo "pairalign whole pairs ($(nproc) cores; the load of other processes is not controlled)"
printf '%6s %5s %10s %10s %10s %12s\n' size runs "s/pair" "best s" "pairs/min" "peak MiB"
for size in 1024 2048; do
  n=$runs
  [ "$size" -eq 2048 ] && n=$(( (runs + 1) / 2 ))
  "$generate" "$size" "$work/$size"
  : > "$work/times.$size"
  i=0
  while [ "$i" -lt "$n" ]; do
    align "$work/$size" "$work/times.$size"
    i=$((i + 1))
  done
  awk -v size="$size" '
    { total += $1; if (NR == 1 || $1 < best) best = $1; if ($2 > peak) peak = $2 }
    END { mean = total / NR
          printf "%6d %5d %10.2f %10.2f %10.1f %12.1f\n", size, NR, mean, best, 60 / mean, peak / 1024 }' \
    "$work/times.$size"
  rm -rf "${work:?}/$size"
done

size=4096
"$generate" "$size" "$work/$size"
(cd "$work/$size" && /usr/bin/time -v "$pairalign" image.pgm reference.pgm cmaps/identity.map registered.map \
  2>"$work/verbose" >/dev/null)
peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/verbose")
elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/verbose")
# Two float pyramids: 4 bytes a pixel over levels 0 to P, 4/3 of level 0.
awk -v size="$size" -v peak="$peak" -v elapsed="$elapsed" 'BEGIN {
  pyramids = 2 * size * size * 4 * 4 / 3 / 1048576
  printf "%d x %d pair: peak resident %.1f MiB, two float pyramids %.1f MiB (ratio %.2f), wall %s\n",
    size, size, peak / 1024, pyramids, peak / 1024 / pyramids, elapsed }'
