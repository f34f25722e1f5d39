// galerkin_product_test.cpp -- the coarse matrix equals Eigen's P^T (A P) to the bit, pattern and values, so that the solve's maps stay the same.
#include "galerkin_product.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace pairreg {
namespace {

// A random symmetric sparse matrix of `n` rows with about `perColumn`
// entries a column below the diagonal, and a prolongation of `coarse`
// columns with up to four entries a row, as the preconditioner's are.
struct Case {
  const char *name;
  int n, coarse, perColumn;
  unsigned seed;
};

SparseColumns SymmetricOf(const Case &c) {
  std::mt19937 random(c.seed);
  std::uniform_real_distribution<double> value(-1, 1);
  std::vector<Eigen::Triplet<double>> entries;
  for (int col = 0; col < c.n; ++col) {
    entries.emplace_back(col, col, 4 + value(random));
    for (int e = 0; e < c.perColumn; ++e) {
      const int row = col + 1 + static_cast<int>(random() % 40);
      if (row < c.n) entries.emplace_back(row, col, value(random) / 3);
    }
  }
  SparseColumns lower(c.n, c.n);
  lower.setFromTriplets(entries.begin(), entries.end());
  return lower.selfadjointView<Eigen::Lower>();
}

SparseColumns ProlongationOf(const Case &c) {
  std::mt19937 random(c.seed + 1);
  std::uniform_real_distribution<double> share(0, 1);
  std::vector<Eigen::Triplet<double>> entries;
  for (int row = 0; row < c.n; ++row) {
    const int first = static_cast<int>(static_cast<long>(row) * (c.coarse - 2) / c.n);
    for (int corner : {first, first + 1, first + c.coarse / 4, first + 1 + c.coarse / 4})
      if (corner < c.coarse) entries.emplace_back(row, corner, share(random));
  }
  SparseColumns p(c.n, c.coarse);
  p.setFromTriplets(entries.begin(), entries.end());
  return p;
}

TEST(GalerkinProduct, EqualsEigensProductToTheBit) {
  const Case cases[] = {{"one row", 1, 2, 0, 1},
                        {"small", 30, 6, 3, 2},
                        {"a block's shape", 2000, 200, 12, 3},
                        {"wide prolongation", 300, 280, 6, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const SparseColumns full = SymmetricOf(c), p = ProlongationOf(c);
    const SparseColumns eigen = p.transpose() * (full * p);
    const SparseColumns ours = GalerkinProduct(full, p);
    ASSERT_EQ(ours.rows(), eigen.rows());
    ASSERT_EQ(ours.cols(), eigen.cols());
    ASSERT_EQ(ours.nonZeros(), eigen.nonZeros());
    for (int col = 0; col < eigen.outerSize(); ++col) {
      SparseColumns::InnerIterator a(ours, col), b(eigen, col);
      for (; a && b; ++a, ++b) {
        ASSERT_EQ(a.index(), b.index()) << "column " << col;
        ASSERT_EQ(a.value(), b.value()) << "column " << col << ", row " << a.index();
      }
      EXPECT_FALSE(a || b) << "column " << col;
    }
  }
}

}  // namespace
}  // namespace pairreg
