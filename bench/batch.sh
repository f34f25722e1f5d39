#!/bin/sh
# batch.sh -- pairs per minute of pairreg_batch (serial and over MPI) on 16 generated pairs, beside pairalign run pair by pair.
# Usage: bench/batch.sh [build-folder] [pairs] [size]   (defaults: build, 16, 1024)
# The MPI rows need pairreg_batch_mpi (built when MPI is found) and mpirun.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pairs=${2:-16}
size=${3:-1024}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target pairalign pairreg_batch pairreg_demo_pair >/dev/null
batch=$build/tools/batch/pairreg_batch
batchmpi=$build/tools/batch/pairreg_batch_mpi
pairalign=$build/tools/pairalign/pairalign
generate=$build/tools/demopair/pairreg_demo_pair
if cmake --build "$build" -j2 --target pairreg_batch_mpi >/dev/null 2>&1 && command -v mpirun >/dev/null; then
  mpi=yes
else
  mpi=no
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/batch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# The pairs: each demo pair renamed into one folder, and its pairs.lst.
mkdir -p "$work/set/cmaps"
i=1
while [ "$i" -le "$pairs" ]; do
  "$generate" "$size" "$work/gen" "$i" >/dev/null
  mv "$work/gen/image.pgm" "$work/set/img$i.pgm"
  mv "$work/gen/reference.pgm" "$work/set/ref$i.pgm"
  mv "$work/gen/cmaps/identity.map" "$work/set/cmaps/id$i.map"
  echo "img$i.pgm ref$i.pgm id$i" >> "$work/set/pairs.lst"
  rm -rf "$work/gen"
  i=$((i + 1))
done

now() { date +%s.%N; }
# Prints one row: what, seconds, pairs per minute.
row() { awk -v what="$1" -v s="$2" -v n="$pairs" 'BEGIN { printf "%-34s %8.2f %10.2f\n", what, s, 60 * n / s }'; }
# Times a command run in the set's folder into a fresh output folder.
timed() {
  what=$1
  shift
  rm -rf "$work/out" "$work/single"
  start=$(now)
  (cd "$work/set" && "$@" >/dev/null 2>&1)
  row "$what" "$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')"
}
pairalign_each() {
  mkdir -p "$work/single"
  for k in $(seq 1 "$pairs"); do
    "$pairalign" --threads 2 "img$k.pgm" "ref$k.pgm" "cmaps/id$k.map" "$work/single/img$k.map"
  done
}
mpi_args=--oversubscribe
[ "$(id -u)" -eq 0 ] && mpi_args="$mpi_args --allow-run-as-root"

echo "$pairs pairs of $size x $size, refined search ($(nproc) cores; the load of other processes is not controlled)"
printf '%-34s %8s %10s\n' run seconds pairs/min
timed "pairalign pair by pair, 2 threads" pairalign_each
timed "pairreg_batch, 2 threads" "$batch" --threads 2 pairs.lst "$work/out"
if [ "$mpi" = yes ]; then
  # shellcheck disable=SC2086
  timed "pairreg_batch_mpi, 2 ranks x 1" mpirun $mpi_args -n 2 "$batchmpi" --threads 1 pairs.lst "$work/out"
  # mpirun binds each rank to one core by default: a rank of two threads needs room for both.
  # shellcheck disable=SC2086
  timed "pairreg_batch_mpi, 1 rank x 2" mpirun $mpi_args --bind-to none -n 1 "$batchmpi" --threads 2 pairs.lst "$work/out"
else
  echo "(no MPI rows: pairreg_batch_mpi or mpirun missing)"
fi
