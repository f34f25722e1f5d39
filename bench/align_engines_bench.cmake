# align_engines_bench: CPUAlign beside GPUAlign on the emulated device.
target_link_libraries(align_engines_bench PRIVATE
  pairreg::hostalign meshalign${PAIRREG_EMU_SUFFIX} pairreg::demopair)
