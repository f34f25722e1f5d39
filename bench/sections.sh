#!/bin/sh
# sections.sh -- pairalign on hard demo pairs beside the B-spline peer, and large pairs at full and reduced scale.
# Usage: bench/sections.sh [build-folder] [peer-sizes] [large-sizes]
#   defaults: build, "1024 4096", "8192"; e.g. bench/sections.sh build "1024" "8192 16384"
# For each peer size: time, peak memory and the error against the truth (RMS / p95 / largest)
# of pairalign and of ../shared/peers/elastix_pair.sh's fast setting, in one run.
# For each large size: time and peak memory of pairalign at --scale 0, 1 and 2, with the error.
# Needs GNU time (/usr/bin/time) and, for the peer, elastix.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
peerSizes=${2:-1024 4096}
largeSizes=${3:-8192}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
peer=$top/../shared/peers/elastix_pair.sh

cmake --build "$build" -j2 --target pairalign pairreg_demo_pair pairreg_map_error >/dev/null
pairalign=$build/tools/pairalign/pairalign
generate=$build/tools/demopair/pairreg_demo_pair
measure=$build/tools/demopair/pairreg_map_error

work=$(mktemp -d "${TMPDIR:-/tmp}/sections-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# error MAP_OR_FIELD... : "rms / p95 / largest" from pairreg_map_error's line.
error() {
  "$measure" "$@" | sed -n 's/.*rms \([0-9.]*\) px, p95 \([0-9.]*\) px, largest \([0-9.]*\) px.*/\1 \/ \2 \/ \3/p'
}

# timed OUT COMMAND...: runs it, leaves "seconds MiB" in OUT.
timed() {
  out=$1
  shift
  /usr/bin/time -f '%e %M' -o "$out.t" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %.0f\n", $1, $2 / 1024 }' "$out.t" > "$out"
}

echo "hard demo pairs (--sections, seed 7), $(nproc) cores"
printf '%6s  %-10s %8s %9s  %s\n' size program seconds "peak MiB" "error px (RMS / p95 / largest)"
for size in $peerSizes; do
  pair=$work/p$size
  "$generate" --sections "$size" "$pair" 7 >/dev/null
  timed "$work/pa" "$pairalign" "$pair/image.pgm" "$pair/reference.pgm" \
    "$pair/cmaps/identity.map" "$work/pa.map"
  printf '%6s  %-10s %8s %9s  %s\n' "$size" pairalign $(cat "$work/pa") \
    "$(error "$pair/truth.map" "$work/pa.map")"
  if [ -x "$(command -v elastix || true)" ]; then
    mkdir -p "$work/field"
    seconds=$(sh "$peer" "$pair/image.pgm" "$pair/reference.pgm" 50 2048 "$work/field" |
      sed -n 's/elastix: \([0-9.]*\) s/\1/p')
    /usr/bin/time -f '%M' -o "$work/peer.t" sh "$peer" "$pair/image.pgm" "$pair/reference.pgm" \
      >/dev/null 2>&1
    printf '%6s  %-10s %8s %9.0f  %s\n' "$size" "peer fast" "$seconds" \
      "$(awk '{ print $1 / 1024 }' "$work/peer.t")" \
      "$(error "$pair/truth.map" --field "$size" "$size" "$work/field/deformationField.raw")"
  fi
  rm -rf "$pair" "$work/field"
done

echo
echo "large demo pairs (--sections, seed 7): pairalign at full and reduced scale"
printf '%6s %6s %8s %9s  %s\n' size scale seconds "peak MiB" "error px (RMS / p95 / largest)"
for size in $largeSizes; do
  pair=$work/p$size
  "$generate" --sections "$size" "$pair" 7 >/dev/null
  for scale in 0 1 2; do
    timed "$work/pa" "$pairalign" --scale "$scale" "$pair/image.pgm" "$pair/reference.pgm" \
      "$pair/cmaps/identity.map" "$work/pa.map"
    printf '%6s %6s %8s %9s  %s\n' "$size" "$scale" $(cat "$work/pa") \
      "$(error "$pair/truth.map" "$work/pa.map")"
  done
  rm -rf "$pair"
done
