#!/bin/sh
# run_consumer.sh CMAKE BUILD WORK PROJECT -- installs BUILD into WORK/prefix, checks the layout,
# then configures, builds and runs the outside PROJECT against the installed package.
set -eu
cmake=$1 build=$2 work=$3 project=$4
rm -rf "$work"
"$cmake" --install "$build" --prefix "$work/prefix" > "$work.install.log" 2>&1 || {
  cat "$work.install.log"; exit 1; }
for f in lib/libpicfile.a include/pairreg/picfile.h include/pairreg/map_types.h \
         lib/libpolyfit.a include/pairreg/polyfit.h lib/libhostalign.a include/pairreg/hostalign.h \
         lib/cmake/pairreg/pairregConfig.cmake lib/cmake/pairreg/pairregTargets.cmake; do
  [ -f "$work/prefix/$f" ] || { echo "missing from the install: $f"; exit 1; }
done
"$cmake" -S "$project" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix"
"$cmake" --build "$work/build"
"$work/build/read_one_image" "$work"
