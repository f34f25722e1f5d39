#!/bin/sh
# summary_cost.sh -- how often pairreg_batch rewrites its summary, and the bytes that costs, on a long list of quick pairs.
# Usage: bench/summary_cost.sh [build-folder] [pairs]   (defaults: build, 1000; needs strace)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pairs=${2:-1000}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
command -v strace >/dev/null || { echo "summary_cost: needs strace (apt-get install strace)" >&2; exit 1; }
cmake --build "$build" -j2 --target pairreg_batch pairreg_demo_pair >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/summary-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
# One 64-pixel pair, listed under many names: each registers in milliseconds,
# so the summary's cost is what shows.
"$build/tools/demopair/pairreg_demo_pair" --sections 64 "$work/pair" 1 >/dev/null
mkdir -p "$work/set/cmaps"
cp "$work/pair/reference.pgm" "$work/set/reference.pgm"
cp "$work/pair/cmaps/identity.map" "$work/set/cmaps/identity.map"
k=1
while [ "$k" -le "$pairs" ]; do
  ln "$work/pair/image.pgm" "$work/set/img$k.pgm"
  echo "img$k.pgm reference.pgm identity"
  k=$((k + 1))
done >"$work/set/pairs.lst"

start=$(date +%s.%N)
strace -f -qq -e trace=rename -o "$work/trace" "$build/tools/batch/pairreg_batch" --threads 1 \
  "$work/set/pairs.lst" "$work/out" >/dev/null 2>&1 || true
end=$(date +%s.%N)
rewrites=$(grep -c 'summary.tsv", ' "$work/trace" || true)
size=$(wc -c <"$work/out/summary.tsv")
echo "pairs $pairs: summary rewritten $rewrites times, final size $size bytes," \
  "at most $((rewrites * size / 1000)) kB written for it; $(echo "$end - $start" | bc) s under strace"
