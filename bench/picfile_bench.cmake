# picfile_bench: reading and writing a 4096 x 4096 image as PGM and TIFF.
target_link_libraries(picfile_bench PRIVATE pairreg::picfile)
