#!/bin/sh
# real_stack.sh -- pairreg_stack on real serial-section TEM: the published sections as they are (does the
# stack hold together, how alike is each section to the next in the volume, against the published
# volume), and distorted with known maps (does the run give the same volume as on the undistorted
# sections, up to one shared transform).
# Usage: bench/real_stack.sh [build-folder] [slices-folder] [seed] [side] [work-folder]
#   (defaults: build, ../shared/data/isbi2012 beside the checkout, 7, 512 (the slices' side), a
#   temporary folder). The
#   distortion: each section its own smooth deformation of up to 15 px, a shift of up to 5 % of the
#   side and a turn of up to 3 degrees.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
slices=${2:-$top/../shared/data/isbi2012}
seed=${3:-7}
size=${4:-512}
work=${5:-}

# Benchmark programs are opt-in; configuring again keeps the folder's other settings.
cmake -S "$top" -B "$build" -DPAIRREG_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target pairreg_demo_stack pairreg_stack pairreg_stack_error volume_ncc >/dev/null
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/real-stack-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT INT TERM
fi
mkdir -p "$work"
tools=$build/tools
count=$(find "$slices" -maxdepth 1 -name '*.png' | wc -l)

# A list of the published slices in numeric order, and the demo stacks made of them.
ls "$slices" | grep -E '^[0-9]+\.png$' | sort -n | sed "s|^|$slices/|" > "$work/published.lst"
"$tools/demopair/pairreg_demo_stack" "$count" "$size" "$work/demo-undistorted" "$seed" --specimen "$slices" \
  --offset 0 --rotate 0 --deform 0 >/dev/null
"$tools/demopair/pairreg_demo_stack" "$count" "$size" "$work/demo-distorted" "$seed" --specimen "$slices" \
  --offset "$((size / 20))" --rotate 3 --deform 15 >/dev/null

run() {  # run NAME LIST: the stack with its volume; prints the exit status and the time
  start=$(date +%s)
  status=0
  "$tools/stack/pairreg_stack" "$2" "$work/$1" --volume "$work/$1/volume.tif" > "$work/$1.log" 2>&1 || status=$?
  echo "$1: exit status $status, $(($(date +%s) - start)) s; $(grep -c 'split:' "$work/$1/stack.tsv" || true) splits;" \
    "pre-alignment: $(awk -F'\t' '/^#/ || $1 == "z" {next} ++row > 1 && $5 == -1' "$work/$1/coarse.tsv" | wc -l) of $((count - 1)) sections after the first unmatched"
  # The stages' own lines say how long each took; the pairs' seconds are in their summary.
  own=$(tr '\r' '\n' < "$work/$1.log" | grep -E '(pre-alignment|global solve|quality|render).* in [0-9.]+ s' |
    sed 's/.* in \([0-9.]*\) s.*/\1/' | awk '{s += $1} END {printf "%.1f", s}')
  awk -F'\t' -v own="$own" 'NR > 1 && $3 == "registered" {s += $7} END {
    printf "  own work %.1f s against pair registrations %.1f s: %.0f %%\n", own, s, 100 * own / s}' \
    "$work/$1/pairs/summary.tsv"
}
breaks() {  # breaks NAME: adjacent pairs whose NCC in the volume falls below 0.6 x the stack's median
  "$build/bench/volume_ncc" "$work/$1/volume.tif" | awk -F'\t' 'NR > 1 && $1 !~ /^#/ {print $2}' > "$work/$1-ncc.txt"
  median=$(sort -g "$work/$1-ncc.txt" | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}')
  awk -v m="$median" -v name="$1" '$1 < 0.6 * m {b++} END {
    printf "%s: %d breaks (adjacent NCC below 0.6 x the median %.3f)\n", name, b, m}' "$work/$1-ncc.txt"
}

run published "$work/published.lst"
"$build/bench/volume_ncc" "$work/published.lst" > "$work/published-ncc.tsv"
"$build/bench/volume_ncc" "$work/published/volume.tif" > "$work/ours-ncc.tsv"
echo "published volume: $(tail -1 "$work/published-ncc.tsv")"
echo "our volume:       $(tail -1 "$work/ours-ncc.tsv")"
paste "$work/published-ncc.tsv" "$work/ours-ncc.tsv" | awk -F'\t' '
  NR > 1 && $1 !~ /^#/ && $5 < $2 {n++; w = w " z" $1 " (" $5 " < " $2 ")"} END {
    printf "adjacent pairs below the published volume NCC: %d%s\n", n, w }'
awk -F'\t' 'NR > 1 && $3 == "registered" && $5 > 0.3 {n++} END {print n " pairs correlate above 0.3"}' \
  "$work/published/pairs/summary.tsv"
echo "of which left out: $(grep -c 'left out: [0-9]* of its' "$work/published/stack.tsv" || true) report rows name a refuted pair"

run undistorted "$work/demo-undistorted/sections.lst"
run distorted "$work/demo-distorted/sections.lst"
breaks distorted
"$tools/demopair/pairreg_stack_error" "$work/demo-distorted" "$work/distorted" --against "$work/undistorted" \
  > "$work/against.txt"
awk -F'\t' '$3 == "measured" && $4 > w {w = $4; z = $1} END {printf "worst section z %d: %.3f px RMS\n", z, w}' \
  "$work/against.txt"
grep -E '^stack:|^adjacent misalignment' "$work/against.txt"
