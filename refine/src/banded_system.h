// banded_system.h -- a symmetric positive definite system with a narrow band, solved by Cholesky.
#ifndef PAIRREG_REFINE_BANDED_SYSTEM_H
#define PAIRREG_REFINE_BANDED_SYSTEM_H

#include <cstddef>
#include <vector>

namespace pairreg {

// n unknowns; entry (i, j) may be nonzero only when |i - j| <= band.
class BandedSystem {
 public:
  BandedSystem(int n, int band);

  // Adds v to entry (i, j) and so to (j, i); |i - j| <= band.
  void Add(int i, int j, double v);
  double Diagonal(int i) const { return lower_[Index(i, i)]; }

  // Solves the system for `rhs` in place; false when it is not positive
  // definite. The matrix is consumed (factorised).
  bool Solve(std::vector<double> *rhs);

 private:
  std::size_t Index(int i, int j) const {  // i >= j
    return static_cast<std::size_t>(i) * (band_ + 1) + (i - j);
  }
  int n_, band_;
  std::vector<double> lower_;
};

}  // namespace pairreg

#endif  // PAIRREG_REFINE_BANDED_SYSTEM_H
