# coarsealign_bench: CoarseAlign on 512 x 512 demo-stack thumbnails, one call and two at once, and its errors against the truth.
target_link_libraries(coarsealign_bench PRIVATE pairreg::coarsealign pairreg::demopair)
