# rotbench_bench: the emulated transformKernel and the host's limit for the same work; the limit's
# loop is AVX2 code, so the file is built for it.
target_link_libraries(rotbench_bench PRIVATE rotbenchflow${PAIRREG_EMU_SUFFIX})
target_compile_options(rotbench_bench PRIVATE -O3 -mavx2 -mfma)
