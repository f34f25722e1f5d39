#!/bin/bash
# stack_scale.sh -- how the stack's time and memory grow with its length: demo stacks of 256² sections
# (k = 2) end to end with an OME-Zarr volume, through pairreg_stack and pairreg_stack_mpi on 1 and 2
# ranks; the seconds of each stage, per section, and the peak memory of every rank.
# Usage: bench/stack_scale.sh [build-folder] [sections...]   (defaults: build, 100 1000)
# Environment: SIZE (256), RUNS ("serial mpi1 mpi2"), THREADS (2: the threads of the serial run and of
#   the single rank; two ranks run one thread each, so every run has two cores' worth), CORES (e.g.
#   "2,3": every run under taskset -c on those cores), WORK (a folder to keep; default temporary).
#   RUNS may also name mpi2wide: 2 ranks of THREADS threads each, as two machines would run them,
#   under taskset -c WIDE_CORES (e.g. "2-5", twice CORES) where given; against mpi1 it shows how
#   much a second machine takes off each stage.
# Each stack has two lost sections, a folded one and one of noise, as in bench/stack.sh.
# Stage seconds come from the time each progress line reached standard error: pre-alignment from the
# start to its closing line, the pairs to the batch's summary line, the solve (the rigid placement by
# the pairs, then the mesh solve, every round) to the solve's last closing line, quality (with the
# report, plot and reslice) to the render's first line, the render (the volume) to its closing line;
# total is the process's wall time. Peak memory is GNU time's maximum resident set of each rank.
# On 2 cores the three runs take about 45 s for 100 sections and 8 min for 1,000; writing the demo
# stacks, once, 1.5 s and about 15 s.
# Needs GNU time (/usr/bin/time) and, for the MPI runs, mpirun.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
counts=${*:-100 1000}
size=${SIZE:-256}
runs=${RUNS:-serial mpi1 mpi2}
threads=${THREADS:-2}
work=${WORK:-}

if [ ! -x /usr/bin/time ]; then
  echo "stack_scale.sh: /usr/bin/time is missing; install the package \"time\"" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target pairreg_demo_stack pairreg_stack >/dev/null
case "$runs" in *mpi*) cmake --build "$build" -j2 --target pairreg_stack_mpi >/dev/null ;; esac
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/stack-scale.XXXXXX")
  trap 'rm -rf "$work"' EXIT INT TERM
fi
mkdir -p "$work"

pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")
mpi_args=(--oversubscribe)
[ "$(id -u)" -eq 0 ] && mpi_args+=(--allow-run-as-root)

# Each rank under GNU time, its figures in <prefix>.<rank>.
cat > "$work/rank_time.sh" <<'EOF'
#!/bin/sh
prefix=$1
shift
exec /usr/bin/time -f '%e %M' -o "$prefix.${OMPI_COMM_WORLD_RANK:-0}" "$@"
EOF
chmod +x "$work/rank_time.sh"

# Standard error, each line after the seconds since the epoch it arrived at.
stamp() {
  while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done
}

generate() {
  local n=$1 third=$(($1 / 3))
  [ -f "$work/stack$n/sections.lst" ] && return
  "$build/tools/demopair/pairreg_demo_stack" "$n" "$size" "$work/stack$n" 11 \
    --missing "$third,$((2 * third))" --fold "$((third + 1))" --noise-section "$((n / 2))" >/dev/null
}

run() {
  local n=$1 how=$2 out=$work/out$n-$2
  rm -rf "$out" "$out.zarr" "$out.rank".*
  local command=("$build/tools/stack/pairreg_stack")
  case $how in
    serial) command=("$work/rank_time.sh" "$out.rank" "${command[@]}" --threads "$threads") ;;
    mpi1) command=(mpirun "${mpi_args[@]}" --bind-to none -n 1 "$work/rank_time.sh" "$out.rank"
                   "$build/tools/stack/pairreg_stack_mpi" --threads "$threads") ;;
    mpi2) command=(mpirun "${mpi_args[@]}" -n 2 "$work/rank_time.sh" "$out.rank"
                   "$build/tools/stack/pairreg_stack_mpi" --threads 1) ;;
    mpi2wide) command=(mpirun "${mpi_args[@]}" --bind-to none -n 2 "$work/rank_time.sh" "$out.rank"
                       "$build/tools/stack/pairreg_stack_mpi" --threads "$threads") ;;
  esac
  local pinned=("${pin[@]}")
  [ "$how" = mpi2wide ] && pinned=(${WIDE_CORES:+taskset -c "$WIDE_CORES"})
  local start=$EPOCHREALTIME load
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  "${pinned[@]}" "${command[@]}" "$work/stack$n/sections.lst" "$out" --volume "$out.zarr" \
    2> >(stamp > "$out.log") >/dev/null || echo "($how on $n sections ended with status $?)" >&2
  local end=$EPOCHREALTIME
  wait
  report "$n" "$how" "$start" "$end" "$load" "$out"
}

# The time of the last line matching a pattern, the run's start where none does.
at() { awk -v p="$2" -v t="$3" '$0 ~ p {t = $1} END {print t}' "$1"; }

report() {
  local n=$1 how=$2 start=$3 end=$4 load=$5 out=$6 log=$6.log
  local prealign pairs solve quality render
  prealign=$(at "$log" 'pre-alignment: .* in [0-9.]+ s' "$start")
  pairs=$(at "$log" 'pairs have their map' "$prealign")
  solve=$(at "$log" 'global solve.* in [0-9.]+ s' "$pairs")
  quality=$(at "$log" 'render: 0/' "$solve")
  render=$(at "$log" 'render: .* in [0-9.]+ s' "$quality")
  local peaks
  peaks=$(for f in "$out.rank".*; do awk '{printf "%d ", $2 / 1024}' "$f"; done)
  echo "$n $how $start $prealign $pairs $solve $quality $render $end" | awk -v peaks="$peaks" -v load="$load" '{
    n = $1; total = $9 - $3
    printf "%-8d %-8s", n, $2
    for (i = 4; i <= 8; ++i) printf " %8.1f", $i - $(i - 1)
    printf " %8.1f %9.1f %-12s %s\n", total, 1000 * total / n, peaks, load
  }'
}

echo "stacks of ${size}^2, k = 2, --volume OUT.zarr; $(nproc) cores${CORES:+, pinned to cores $CORES};" \
  "serial and 1 rank with $threads threads, 2 ranks with 1 thread each"
printf '%-8s %-8s %8s %8s %8s %8s %8s %8s %9s %-12s %s\n' sections run prealign pairs solve \
  quality render total ms/sec peak-MB/rank load-before
for n in $counts; do
  generate "$n"
  for how in $runs; do run "$n" "$how"; done
done
