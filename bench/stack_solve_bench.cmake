# stack_solve_bench: the stack solve on synthetic stacks, correspondences made block by block as the solve asks for them.
target_sources(stack_solve_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/stacksolve/synthetic_stack.cpp)
target_include_directories(stack_solve_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/stacksolve)
find_package(Eigen3 REQUIRED NO_MODULE)
target_link_libraries(stack_solve_bench PRIVATE pairreg::stacksolve Eigen3::Eigen)
