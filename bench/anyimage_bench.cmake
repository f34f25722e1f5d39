# anyimage_bench: reading an 8192 x 8192 16-bit tiled TIFF whole and reduced by 4.
target_link_libraries(anyimage_bench PRIVATE pairreg::anyimage TIFF::TIFF)
