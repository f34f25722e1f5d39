# masked_search_bench: the mesh search with and without aux masks, through the host evaluator.
target_link_libraries(masked_search_bench PRIVATE
  pairreg::hostalign pairreg::hosttiles pairreg::meshsearch pairreg::demopair)
target_include_directories(masked_search_bench PRIVATE ${PROJECT_SOURCE_DIR}/hostalign/src)
