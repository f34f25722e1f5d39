#!/bin/sh
# peer_ratio.sh -- pairalign against the B-spline peer's fast setting on hard demo pairs, run by turns, as a ratio of times; then one large pair's time and peak memory.
# Usage: bench/peer_ratio.sh [build-folder] [rounds] [peer-sizes] [large-size] [cores]
#   defaults: build, 3, "1024 4096", 8192, "0,1" (the cores both programs are pinned to, 2 threads each)
# Each round runs pairalign, then the peer, on the same pair (hard demo pairs, --sections, seed 7), so
# that both meet the same load; the ratio is the median of the rounds' ratios, with the smallest and
# the largest. The peer is ../shared/peers/elastix_pair.sh beside the project, or $ELASTIX_PAIR.
# PAIRALIGN=path runs another pairalign binary (e.g. an older build) on the same pairs.
# Needs GNU time (/usr/bin/time), taskset and elastix (apt-get install elastix).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
rounds=${2:-3}
peerSizes=${3:-1024 4096}
largeSize=${4-8192}
cores=${5:-0,1}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
peer=${ELASTIX_PAIR:-$top/../shared/peers/elastix_pair.sh}

cmake --build "$build" -j2 --target pairalign pairreg_demo_pair pairreg_map_error >/dev/null
pairalign=${PAIRALIGN:-$build/tools/pairalign/pairalign}
generate=$build/tools/demopair/pairreg_demo_pair
measure=$build/tools/demopair/pairreg_map_error
command -v elastix >/dev/null || { echo "peer_ratio.sh: install elastix (apt-get install elastix)" >&2; exit 1; }
[ -f "$peer" ] || { echo "peer_ratio.sh: no peer script at $peer (set ELASTIX_PAIR)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/peer-ratio.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# error TRUTH MAP_OR_FIELD...: the RMS against the truth, in pixels.
rms() {
  "$measure" "$@" | sed -n 's/.*rms \([0-9.]*\) px.*/\1/p'
}

# pairalign's wall time on pair folder $1, the map left in $2.
run_pairalign() {
  /usr/bin/time -f '%e' -o "$work/t" taskset -c "$cores" "$pairalign" --threads 2 \
    "$1/image.pgm" "$1/reference.pgm" "$1/cmaps/identity.map" "$2" >/dev/null 2>&1
  cat "$work/t"
}

# The peer's own figure on pair folder $1 (the registration process alone, 2 threads, without
# exporting the field), the field left in $2.
run_peer() {
  taskset -c "$cores" sh "$peer" "$1/image.pgm" "$1/reference.pgm" 50 2048 "$2" 2>/dev/null |
    sed -n 's/elastix: \([0-9.]*\) s/\1/p'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; both programs on cores $cores"
printf '%6s %10s %10s %8s %8s %8s  %s\n' size "pairalign" "peer" ratio min max "RMS px (pairalign / peer)"
for size in $peerSizes; do
  pair=$work/p$size
  "$generate" --sections "$size" "$pair" 7 >/dev/null
  : > "$work/rounds"
  round=1
  while [ "$round" -le "$rounds" ]; do
    ours=$(run_pairalign "$pair" "$work/pa.map")
    theirs=$(run_peer "$pair" "$work/field")
    echo "$ours $theirs" >> "$work/rounds"
    round=$((round + 1))
  done
  errors="$(rms "$pair/truth.map" "$work/pa.map") / $(rms "$pair/truth.map" --field "$size" "$size" "$work/field/deformationField.raw")"
  # The medians of each column and of the rounds' ratios, with the ratios' extremes.
  median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  ratios=$(awk '{ printf "%.3f\n", $1 / $2 }' "$work/rounds" | sort -n)
  printf '%6s %9.2fs %9.2fs %8.2f %8.2f %8.2f  %s\n' "$size" \
    "$(cut -d' ' -f1 "$work/rounds" | median)" "$(cut -d' ' -f2 "$work/rounds" | median)" \
    "$(echo "$ratios" | median)" "$(echo "$ratios" | head -1)" "$(echo "$ratios" | tail -1)" \
    "$errors"
  rm -rf "$pair" "$work/field"
done

if [ -n "$largeSize" ]; then
  pair=$work/p$largeSize
  "$generate" --sections "$largeSize" "$pair" 7 >/dev/null
  /usr/bin/time -f '%e %M' -o "$work/t" taskset -c "$cores" "$pairalign" --threads 2 \
    "$pair/image.pgm" "$pair/reference.pgm" "$pair/cmaps/identity.map" "$work/large.map" \
    >/dev/null 2>&1
  awk -v size="$largeSize" -v errors="$(rms "$pair/truth.map" "$work/large.map")" \
    '{ printf "%s x %s at full resolution: %.2f s, peak %.0f MiB, RMS %s px\n", size, size, $1, $2 / 1024, errors }' "$work/t"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
