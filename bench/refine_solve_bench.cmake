# refine_solve_bench: the refinement's sparse solve, reached through refine's internal headers.
target_link_libraries(refine_solve_bench PRIVATE pairreg::refine pairreg::hosttiles)
target_include_directories(refine_solve_bench PRIVATE ${PROJECT_SOURCE_DIR}/refine/src)
