# stackrender_bench: a 1024 x 1024 section rendered into its frame at scales 0 and 1, and a 100-page volume of 512 x 512 written.
target_link_libraries(stackrender_bench PRIVATE pairreg::stackrender pairreg::picfile)
