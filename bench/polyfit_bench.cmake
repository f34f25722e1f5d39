# polyfit_bench: Polyfit beside Eigen's least-squares solves of the same problem.
find_package(Eigen3 REQUIRED NO_MODULE)
target_link_libraries(polyfit_bench PRIVATE pairreg::polyfit Eigen3::Eigen)
