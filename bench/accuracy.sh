#!/bin/sh
# accuracy.sh -- how far pairalign (exact search and its default) and the B-spline peer land from the true deformation on hard and easy 1024 pairs, and how long each takes.
# Usage: bench/accuracy.sh [build-folder] [pairs-per-kind]   (defaults: build, 4)
# The peer runs through ../shared/peers/elastix_pair.sh beside the project, or the script named by
# $ELASTIX_PAIR, in its fast setting (50 iterations, 2048 samples); without it, or without elastix
# (apt-get install elastix), its column is skipped.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pairs=${2:-4}
peer=${ELASTIX_PAIR:-$top/../shared/peers/elastix_pair.sh}
size=1024
# The pairs are aligned from their own folders: the programs need absolute paths.
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
case "$peer" in /*) ;; *) peer=$PWD/$peer ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target pairalign pairreg_demo_pair pairreg_map_error >/dev/null
pairalign=$build/tools/pairalign/pairalign
generate=$build/tools/demopair/pairreg_demo_pair
map_error=$build/tools/demopair/pairreg_map_error

work=$(mktemp -d "${TMPDIR:-/tmp}/accuracy-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

methods="identity exact default"
if "$pairalign" --help | grep -q -- --search; then
  exact_option="--search exact"
else
  exact_option=""
  echo "accuracy.sh: this pairalign has no --search; the \"exact\" column runs plain pairalign"
fi
if [ ! -x "$peer" ]; then
  echo "accuracy.sh: no B-spline peer script at $peer (set ELASTIX_PAIR); its column is skipped"
elif ! command -v elastix >/dev/null; then
  echo "accuracy.sh: elastix is missing (apt-get install elastix); the B-spline column is skipped"
else
  methods="$methods bspline"
fi

now() { date +%s.%N; }

# Appends "KIND METHOD rms p95 largest seconds" for the comparison that
# pairreg_map_error makes of its arguments after the first two.
record() {
  kind=$1 method=$2 seconds=$3
  shift 3
  "$map_error" "$@" > "$work/line"
  awk -v k="$kind" -v m="$method" -v s="$seconds" '{ print k, m, $3, $6, $9, s }' "$work/line" \
    >> "$work/results"
}

# Registers the pair of kind $1 in folder $2 with method $3 and records it
# (seconds "-" for the identity map, which takes no registration).
measure() {
  kind=$1 folder=$2 method=$3
  case $method in
    identity)
      record "$kind" "$method" - "$folder/truth.map" "$folder/cmaps/identity.map"
      return ;;
    bspline)
      # The peer's own figure: the registration process alone, without exporting the field.
      "$peer" "$folder/image.pgm" "$folder/reference.pgm" 50 2048 "$folder/field" > "$work/peer"
      record "$kind" "$method" "$(awk '/^elastix:/ { print $2 }' "$work/peer")" \
        "$folder/truth.map" --field "$size" "$size" "$folder/field/deformationField.raw"
      return ;;
    exact) options=$exact_option ;;
    *) options="" ;;
  esac
  start=$(now)
  # shellcheck disable=SC2086  # the options are separate words
  (cd "$folder" && "$pairalign" $options image.pgm reference.pgm cmaps/identity.map "$method.map" 2>/dev/null)
  end=$(now)
  record "$kind" "$method" "$(echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }')" \
    "$folder/truth.map" "$folder/$method.map"
}

for kind in hard easy; do
  option=""
  [ "$kind" = hard ] && option=--sections
  seed=1
  while [ "$seed" -le "$pairs" ]; do
    folder=$work/$kind-$seed
    "$generate" $option "$size" "$folder" "$seed"
    for method in $methods; do
      measure "$kind" "$folder" "$method"
    done
    rm -rf "$folder"
    seed=$((seed + 1))
  done
done

echo "accuracy on $size x $size demo pairs, $pairs per kind (seeds 1 to $pairs; hard = --sections)"
echo "distance from the true deformation at the truth's nodes, in pixels: rms and p95 averaged over"
echo "the pairs, largest over all; seconds are wall time per pair ($(nproc) cores, others' load not controlled)"
awk -v exact="${exact_option:-none}" '
  { key = $1 " " $2
    if (!(key in n)) order[++keys] = key
    n[key]++; rms[key] += $3; p95[key] += $4; if ($5 > largest[key]) largest[key] = $5
    if ($6 != "-") seconds[key] += $6; else timed[key] = "-" }
  END {
    name["identity"] = "identity map"
    name["exact"] = exact == "none" ? "pairalign (no --search)" : "pairalign --search exact"
    name["default"] = "pairalign"
    name["bspline"] = "elastix B-spline 50/2048"
    printf "%-9s %-26s %8s %8s %8s %8s\n", "kind", "method", "rms", "p95", "largest", "s/pair"
    for (k = 1; k <= keys; k++) {
      key = order[k]; split(key, part, " ")
      time = (key in timed) ? "-" : sprintf("%.2f", seconds[key] / n[key])
      printf "%-9s %-26s %8.3f %8.3f %8.3f %8s\n", part[1], name[part[2]], rms[key] / n[key],
        p95[key] / n[key], largest[key], time
    } }' "$work/results"
