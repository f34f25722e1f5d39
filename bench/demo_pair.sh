#!/bin/sh
# demo_pair.sh -- time and peak memory of making demo pairs, with a fold and a crack, at the given sizes.
# Usage: bench/demo_pair.sh [build-folder] [sizes...]   (defaults: build, 1000 4096 16384)
# Needs GNU time (/usr/bin/time, Debian package "time").
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
[ $# -gt 0 ] && shift
sizes=${*:-1000 4096 16384}

if [ ! -x /usr/bin/time ]; then
  echo "demo_pair.sh: /usr/bin/time is missing; install the package \"time\"" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target pairreg_demo_pair >/dev/null
generate=$build/tools/demopair/pairreg_demo_pair

work=$(mktemp -d "${TMPDIR:-/tmp}/demo-pair-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

echo "size kind seconds peak-MB"
for size in $sizes; do
  for kind in plain --sections; do
    flags=$([ "$kind" = plain ] && echo "--fold --crack" || echo "--sections --fold --crack")
    # shellcheck disable=SC2086
    /usr/bin/time -f '%e %M' -o "$work/time" "$generate" $flags "$size" "$work/pair" 1
    read -r seconds kilobytes < "$work/time"
    echo "$size $kind $seconds $((kilobytes / 1024))"
    rm -rf "$work/pair"
  done
done
