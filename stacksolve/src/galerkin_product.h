// galerkin_product.h -- the coarse matrix P^T A P of a sparse symmetric A, row by row, as Eigen's sparse product computes it.
#ifndef PAIRREG_STACKSOLVE_GALERKIN_PRODUCT_H
#define PAIRREG_STACKSOLVE_GALERKIN_PRODUCT_H

#include <Eigen/SparseCore>

namespace pairreg {

using SparseColumns = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

// P^T A P for a symmetric `full` A (both triangles stored) and a
// prolongation P, equal to the bit to Eigen's P.transpose() * (A * P):
// every entry sums the same products in the same order (along increasing
// inner indices) and has the same pattern. It holds A P once, by rows,
// where Eigen's product would copy, sort and transpose it and its result
// several times over: that was the largest thing a block's solve held.
SparseColumns GalerkinProduct(const SparseColumns &full, const SparseColumns &prolongation);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_GALERKIN_PRODUCT_H
