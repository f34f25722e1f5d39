// banded_system.cpp -- banded Cholesky factorisation and the two triangular solves.
#include "banded_system.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pairreg {

// Stores the lower band of a symmetric matrix, band + 1 values a row, and solves with it by
// Cholesky. Entries are summed in through Add, then Solve is called once: it overwrites the band
// with the factor, so Diagonal no longer gives the matrix's entries afterwards.
BandedSystem::BandedSystem(int n, int band)
    : n_(n), band_(band), lower_(static_cast<std::size_t>(n) * (band + 1), 0.0) {}

void BandedSystem::Add(int i, int j, double v) {
  // Only the lower half is stored, so (2, 5) and (5, 2) are the same entry and a symmetric pair is
  // added once.
  if (i < j) std::swap(i, j);
  lower_[Index(i, j)] += v;
}

bool BandedSystem::Solve(std::vector<double> *rhs) {
  // L L^T = A, L overwriting the lower band.
  for (int i = 0; i < n_; ++i) {
    const int first = std::max(0, i - band_);
    for (int j = first; j <= i; ++j) {
      double sum = lower_[Index(i, j)];
      // Starts where both rows have stored entries: with band 2, i = 5 and j = 4, row 5 begins at
      // column 3, so only k = 3 is summed.
      for (int k = std::max(first, j - band_); k < j; ++k) {
        sum -= lower_[Index(i, k)] * lower_[Index(j, k)];
      }
      if (i == j) {
        // Written as a negation so that NaN fails too. The right-hand side is still untouched
        // here, but the matrix is partly overwritten.
        if (!(sum > 0.0)) return false;
        lower_[Index(i, i)] = std::sqrt(sum);
      } else {
        lower_[Index(i, j)] = sum / lower_[Index(j, j)];
      }
    }
  }
  std::vector<double> &b = *rhs;
  for (int i = 0; i < n_; ++i) {
    double sum = b[i];
    for (int k = std::max(0, i - band_); k < i; ++k) sum -= lower_[Index(i, k)] * b[k];
    b[i] = sum / lower_[Index(i, i)];
  }
  // Solves with the transpose of L, so it runs from the last unknown up and reads column i below
  // the diagonal.
  for (int i = n_ - 1; i >= 0; --i) {
    double sum = b[i];
    for (int k = i + 1; k <= std::min(n_ - 1, i + band_); ++k) sum -= lower_[Index(k, i)] * b[k];
    b[i] = sum / lower_[Index(i, i)];
  }
  return true;
}

}  // namespace pairreg
