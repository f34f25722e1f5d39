#!/bin/sh
# rotbench.sh -- the Mpixels/sec that the emulated rotbench prints for 1024 and 4096 pixel images, beside the host's limit for the same work.
# Usage: bench/rotbench.sh [build-folder] [runs]   (defaults: build, 5)
# The limit is rotbench_bench's BM_HostBilinearLimit: an AVX2 loop doing one
# bilinear wrap-around fetch and one store per pixel on two threads. The load
# of other processes is not controlled: compare figures of one run.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac

# Benchmark programs are opt-in; configuring again keeps the folder's other settings.
cmake -S "$top" -B "$build" -DPAIRREG_BENCH=ON >/dev/null
# With CUDA the emulated twin is rotbench_emu; without it rotbench is the emulated one.
if cmake --build "$build" -j2 --target rotbench_emu rotbench_bench >/dev/null 2>&1; then
  program=rotbench_emu
else
  program=rotbench
  cmake --build "$build" -j2 --target rotbench rotbench_bench >/dev/null
fi
rotbench=$build/rotbench/$program

work=$(mktemp -d "${TMPDIR:-/tmp}/rotbench-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# A binary PGM of $1 x $1 random pixels as $2.
make_pgm() {
  { printf 'P5\n%d %d\n255\n' "$1" "$1"; head -c $(($1 * $1)) /dev/urandom; } > "$2"
}

echo "emulated $program, $runs runs per size ($(nproc) cores)"
printf '%6s %12s %12s\n' size "best Mpx/s" "median Mpx/s"
for size in 1024 4096; do
  mkdir -p "$work/$size"
  make_pgm "$size" "$work/$size/left.pgm"
  : > "$work/rates"
  i=0
  while [ "$i" -lt "$runs" ]; do
    (cd "$work/$size" && "$rotbench") | awk '/Mpixels\/sec/ { print $1 }' >> "$work/rates"
    i=$((i + 1))
  done
  sort -g "$work/rates" | awk -v size="$size" '
    { r[NR] = $1 }
    END { printf "%6d %12.1f %12.1f\n", size, r[NR], r[int((NR + 1) / 2)] }'
  rm -rf "${work:?}/$size"
done

echo
echo "the host's limit and the emulated kernel alone (rotbench_bench)"
"$build/bench/rotbench_bench" --benchmark_filter='BM_(HostBilinearLimit|EmulatedTransformKernel)' \
  --benchmark_min_time=0.5 2>/dev/null | grep -E '^(BM_|Benchmark|-)'
