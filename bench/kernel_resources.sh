#!/bin/sh
# kernel_resources.sh -- evalKernel's registers and shared memory from the CUDA build of meshalign, and the occupancy they give on a compute capability 8.6 device.
# Usage: bench/kernel_resources.sh [build-folder]   (default: build-cuda; configured with PAIRREG_CUDA=ON if new)
# Reads the built library with cuobjdump where the toolkit has it (or CUOBJDUMP
# names it), else the assembler's own report of the kernel (nvcc --resource-usage).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-cuda}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DPAIRREG_CUDA=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! grep -q '^CMAKE_CUDA_COMPILER:.*=.' "$build/CMakeCache.txt"; then
  echo "kernel_resources.sh: $build is not a CUDA build (configure it with PAIRREG_CUDA=ON)" >&2
  exit 1
fi
cmake --build "$build" -j2 --target meshalign >/dev/null
library=$build/engine/libmeshalign.a

nvcc=$(sed -n 's/^CMAKE_CUDA_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
cuobjdump=${CUOBJDUMP:-$(command -v cuobjdump || echo "$(dirname "$nvcc")/cuobjdump")}
if [ -x "$cuobjdump" ]; then
  echo "device code in $library:"
  "$cuobjdump" --list-elf "$library" | sed -n 's/^ELF file *[0-9]*: /  SASS  /p'
  "$cuobjdump" --list-ptx "$library" | sed -n 's/^PTX file *[0-9]*: /  PTX   /p'
  usage=$("$cuobjdump" --dump-resource-usage "$library" |
    awk '/Function .*evalKernel/ { getline; print; exit }')
  registers=$(echo "$usage" | sed -n 's/.*REG:\([0-9]*\).*/\1/p')
  shared=$(echo "$usage" | sed -n 's/.*SHARED:\([0-9]*\).*/\1/p')
else
  # Without cuobjdump the assembler says the same when it compiles the kernel.
  echo "cuobjdump not found: reading the assembler's report for sm_75"
  usage=$("$nvcc" -std=c++17 -arch=sm_75 --resource-usage -c -o /dev/null \
    -I"$top/engine/kernel" -I"$top/engine/devrt" "$top/engine/kernel/eval_kernel.cu" 2>&1 |
    awk '/evalKernel/ { found = 1 } found && /registers/ { print; exit }')
  registers=$(echo "$usage" | sed -n 's/.*Used \([0-9]*\) registers.*/\1/p')
  shared=$(echo "$usage" | sed -n 's/.* \([0-9]*\) bytes smem.*/\1/p')
fi
if [ -z "$registers" ] || [ -z "$shared" ]; then
  echo "kernel_resources.sh: no resource usage of evalKernel found" >&2
  exit 1
fi

# Compute capability 8.6, per SM: 65536 registers allocated per warp in
# units of 256, 48 warps (1536 threads), 16 blocks, 100 KB of shared memory
# of which the runtime keeps 1 KB per block for itself.
warps_per_block=8  # the kernel's fixed 16 x 16 block
reg_unit=256
regs_per_warp=$(( (registers * 32 + reg_unit - 1) / reg_unit * reg_unit ))
by_registers=16
[ "$regs_per_warp" -gt 0 ] && by_registers=$(( 65536 / regs_per_warp / warps_per_block ))
by_threads=$(( 48 / warps_per_block ))
by_shared=$(( 102400 / (shared + 1024) ))
blocks=16
for limit in "$by_registers" "$by_threads" "$by_shared"; do
  [ "$limit" -lt "$blocks" ] && blocks=$limit
done
warps=$(( blocks * warps_per_block ))

echo "evalKernel: $registers registers per thread, $shared bytes of shared memory per block"
echo "on compute capability 8.6: blocks per SM by registers $by_registers, by threads $by_threads," \
  "by shared memory $by_shared, by the block limit 16"
echo "  $blocks blocks per SM, $warps of 48 warps: occupancy $(( warps * 100 / 48 ))%"
