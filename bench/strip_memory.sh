#!/bin/sh
# strip_memory.sh -- peak memory and time of pairalign on strips far from square, beside a square pair at full resolution.
# Usage: bench/strip_memory.sh [build-folder] [square-side]   (defaults: build, 8192)
# Each strip is the top-left cut of a demo pair of sections (made with pairreg_warp through the
# pair's identity map, which copies the pixels as they are). Needs GNU time (/usr/bin/time,
# Debian package "time").
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
square=${2:-8192}
# The pairs are aligned from their own folders: the programs need an absolute path.
case "$build" in /*) ;; *) build=$PWD/$build ;; esac

if [ ! -x /usr/bin/time ]; then
  echo "strip_memory.sh: /usr/bin/time is missing; install the package \"time\"" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target pairalign pairreg_demo_pair pairreg_warp >/dev/null
pairalign=$build/tools/pairalign/pairalign
generate=$build/tools/demopair/pairreg_demo_pair
warp=$build/tools/warp/pairreg_warp

work=$(mktemp -d "${TMPDIR:-/tmp}/strip-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Registers image.pgm on reference.pgm in folder $1 from its identity map and prints
# "seconds peak-MiB".
align() {
  (cd "$1" && /usr/bin/time -f '%e %M' -o time.txt \
    "$pairalign" image.pgm reference.pgm cmaps/identity.map registered.map 2>/dev/null)
  awk '{ printf "%.2f %.1f", $1, $2 / 1024 }' "$1/time.txt"
}

# The canvas the refined search works on (see SectionCanvasSize): the power-of-two square of the
# longer side, or the power-of-two rectangle where the square is at least four times as large.
canvas() {
  awk -v w="$1" -v h="$2" 'BEGIN {
    a = 64; while (a < w) a *= 2; b = 64; while (b < h) b *= 2
    long = a > b ? a : b; short = a > b ? b : a
    if (long / short >= 4) printf "%d x %d", a, b; else printf "%d x %d", long, long }'
}

echo "pairalign on pairs far from square ($(nproc) cores; the load of other processes is not controlled)"
printf '%-12s %-13s %8s %10s\n' pair canvas seconds "peak MiB"
for strip in 4100x256:4160 256x4100:4160 1100x128:1152; do
  size=${strip%%:*} scene=${strip#*:}
  width=${size%x*} height=${size#*x}
  "$generate" --sections "$scene" "$work/scene" 29 >/dev/null
  mkdir -p "$work/$size/cmaps"
  for name in image reference; do
    "$warp" "$work/scene/$name.pgm" "$work/scene/cmaps/identity.map" "$work/$size/$name.pgm" \
      --size "$width" "$height" 2>/dev/null
  done
  cp "$work/scene/cmaps/identity.map" "$work/$size/cmaps/"
  set -- $(align "$work/$size")
  printf '%-12s %-13s %8s %10s\n' "$width x $height" "$(canvas "$width" "$height")" "$1" "$2"
  rm -rf "${work:?}/scene" "${work:?}/$size"
done

"$generate" "$square" "$work/square" >/dev/null
set -- $(align "$work/square")
printf '%-12s %-13s %8s %10s\n' "$square x $square" "$(canvas "$square" "$square")" "$1" "$2"
