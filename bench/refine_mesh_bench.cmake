# refine_mesh_bench: the refinement on a generated pair, reached through refine's internal headers.
target_link_libraries(refine_mesh_bench PRIVATE pairreg::refine pairreg::demopair)
target_include_directories(refine_mesh_bench PRIVATE ${PROJECT_SOURCE_DIR}/refine/src)
