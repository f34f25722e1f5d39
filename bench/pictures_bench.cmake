# pictures_bench: overlays and error plots of large pairs.
target_link_libraries(pictures_bench PRIVATE pairreg::pictures)
