#!/bin/sh
# io_limit.sh -- the machine's file-reading limit for a 16 MiB file: cat from the page cache and cp, in MB/s.
set -eu

folder=$(mktemp -d "${TMPDIR:-/tmp}/io_limit.XXXXXX")
trap 'rm -rf "$folder"' EXIT INT TERM
file="$folder/image.bin"
bytes=16777216
rounds=${ROUNDS:-20}

dd if=/dev/urandom of="$file" bs=1048576 count=16 2>/dev/null
cat "$file" > /dev/null  # warm the page cache

# Nanoseconds since the epoch (GNU date).
now() { date +%s%N; }

# Prints "<label>: <MB/s>" for running the command `rounds` times.
measure() {
  label=$1
  shift
  start=$(now)
  i=0
  while [ "$i" -lt "$rounds" ]; do
    "$@"
    i=$((i + 1))
  done
  end=$(now)
  awk -v b="$bytes" -v r="$rounds" -v ns="$((end - start))" -v l="$label" \
    'BEGIN { printf "%s: %.0f MB/s (%d rounds of %d bytes)\n", l, b * r / (ns / 1e9) / 1e6, r, b }'
}

read_cached() { cat "$file" > /dev/null; }
copy_file() { cp "$file" "$folder/copy.bin"; }

measure "cat file > /dev/null (page cache)" read_cached
measure "cp file copy" copy_file
