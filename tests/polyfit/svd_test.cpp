// svd_test.cpp -- the internal SVD: its scalar rules, the documented small cases, and exact factorisation of random matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "failure_lines.h"
#include "row_matrix.h"
#include "svd.h"
#include "svd_math.h"
#include "svd_phases.h"

namespace {

using polyfit::SafeLength;
using polyfit::svd;
using polyfit_test::FailureLines;
using polyfit_test::RowMatrix;

// The result of one svd call on a copy of a matrix.
struct Decomposition {
  RowMatrix U, V;
  std::vector<double> w;
  std::string stderrText;
  Decomposition(const RowMatrix &A)
      : U(A.row_count(), A.col_count()), V(A.col_count(), A.col_count()),
        w(A.col_count(), -99.0) {
    for (int r = 0; r < A.row_count(); ++r)
      for (int c = 0; c < A.col_count(); ++c) U.at(r, c) = A.at(r, c);
    testing::internal::CaptureStderr();
    const bool done = svd(U.rows(), A.row_count(), A.col_count(), w.data(), V.rows());
    stderrText = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(done);
  }
};

double MaxAbs(const RowMatrix &A) {
  double largest = 0.0;
  for (int r = 0; r < A.row_count(); ++r)
    for (int c = 0; c < A.col_count(); ++c) largest = std::max(largest, std::fabs(A.at(r, c)));
  return largest;
}

// Largest |(U diag(w) V^T)[r][c] - A[r][c]|.
double ReconstructionError(const Decomposition &d, const RowMatrix &A) {
  double worst = 0.0;
  for (int r = 0; r < A.row_count(); ++r) {
    for (int c = 0; c < A.col_count(); ++c) {
      double sum = 0.0;
      for (int k = 0; k < A.col_count(); ++k) sum += d.U.at(r, k) * d.w[k] * d.V.at(c, k);
      worst = std::max(worst, std::fabs(sum - A.at(r, c)));
    }
  }
  return worst;
}

// Largest |(M^T M)[i][j] - expected(i, j)| over the columns of M.
template <typename Expected>
double GramError(const RowMatrix &M, Expected expected) {
  double worst = 0.0;
  for (int i = 0; i < M.col_count(); ++i) {
    for (int j = 0; j < M.col_count(); ++j) {
      double dot = 0.0;
      for (int r = 0; r < M.row_count(); ++r) dot += M.at(r, i) * M.at(r, j);
      worst = std::max(worst, std::fabs(dot - expected(i, j)));
    }
  }
  return worst;
}

double Identity(int i, int j) { return i == j ? 1.0 : 0.0; }

TEST(SvdSafeLength, EdgesAndScale) {
  const double big = 1e300, tiny = 1e-300;
  struct Case { const char *name; double a, b, expected; };
  const Case cases[] = {
      {"both zero", 0.0, 0.0, 0.0},
      {"second zero", -7.5, 0.0, 7.5},
      {"first zero", 0.0, -2.0, 2.0},
      {"3-4-5", 3.0, -4.0, 5.0},
      {"4-3-5", -4.0, 3.0, 5.0},
      {"equal", 1.0, 1.0, std::sqrt(2.0)},
      {"no overflow", 3 * big, 4 * big, 5 * big},
      {"no underflow", 3 * tiny, 4 * tiny, 5 * tiny},
      {"ratio underflows", 1.0, 1e-200, 1.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(c.expected, SafeLength(c.a, c.b));
  }
}

TEST(Svd, FailureLineIsExact) {
  EXPECT_STREQ("Convergence failure in svd()\n", polyfit::kSvdConvergenceFailure);
  EXPECT_EQ(29u, std::string(polyfit::kSvdConvergenceFailure).size());
}

TEST(SvdSignOf, ZeroCountsAsPositive) {
  EXPECT_EQ(2.0, polyfit::SignOf(-2.0, 0.0));
  EXPECT_EQ(2.0, polyfit::SignOf(-2.0, 5.0));
  EXPECT_EQ(-2.0, polyfit::SignOf(2.0, -1e-300));
}

TEST(Svd, NoRowsGivesZerosAndIdentity) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("n = " + std::to_string(n));
    RowMatrix A(0, n);
    Decomposition d(A);
    for (int k = 0; k < n; ++k) EXPECT_EQ(0.0, d.w[k]);
    EXPECT_EQ(0.0, GramError(d.V, Identity));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) EXPECT_EQ(Identity(i, j), d.V.at(i, j));
    EXPECT_EQ("", d.stderrText);
  }
}

TEST(Svd, ColumnOfOnesHasNegativeVectors) {
  for (int m : {1, 2, 3, 4, 9, 1000}) {
    SCOPED_TRACE("m = " + std::to_string(m));
    RowMatrix A(m, 1);
    for (int r = 0; r < m; ++r) A.at(r, 0) = 1.0;
    Decomposition d(A);
    // The column is summed in m roundings: allow their growth, no more.
    const double root = std::sqrt(static_cast<double>(m));
    EXPECT_NEAR(root, d.w[0], 1e-13 * root);
    EXPECT_EQ(-1.0, d.V.at(0, 0));
    for (int r = 0; r < m; ++r) EXPECT_NEAR(-1.0 / root, d.U.at(r, 0), 1e-13 / root) << "row " << r;
  }
}

TEST(Svd, DiagonalThreeMinusTwoKeepsOrderAndSigns) {
  RowMatrix A(2, 2);
  A.at(0, 0) = 3.0;
  A.at(1, 1) = -2.0;
  Decomposition d(A);
  EXPECT_EQ(3.0, d.w[0]);
  EXPECT_EQ(2.0, d.w[1]);
  EXPECT_EQ(-1.0, d.U.at(0, 0));
  EXPECT_EQ(0.0, d.U.at(0, 1));
  EXPECT_EQ(0.0, d.U.at(1, 0));
  EXPECT_EQ(-1.0, d.U.at(1, 1));
  EXPECT_EQ(-1.0, d.V.at(0, 0));
  EXPECT_EQ(0.0, d.V.at(0, 1));
  EXPECT_EQ(0.0, d.V.at(1, 0));
  EXPECT_EQ(1.0, d.V.at(1, 1));
  EXPECT_EQ(0.0, ReconstructionError(d, A));
}

TEST(Svd, RankDeficientLeavesNegligibleValues) {
  struct Case { const char *name; int m, n, rank; };
  const Case cases[] = {
      {"zero matrix", 4, 3, 0},
      {"repeated column", 5, 3, 2},
      {"rank one 6 x 6", 6, 6, 1},
      {"rank three 100 x 6", 100, 6, 3},
      {"more columns than rows", 2, 5, 2},
  };
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A = B C with B m x rank and C rank x n, so rank(A) <= rank.
    RowMatrix B(c.m, c.rank), C(c.rank, c.n), A(c.m, c.n);
    for (int r = 0; r < c.m; ++r) for (int k = 0; k < c.rank; ++k) B.at(r, k) = value(random);
    for (int k = 0; k < c.rank; ++k) for (int j = 0; j < c.n; ++j) C.at(k, j) = value(random);
    for (int r = 0; r < c.m; ++r)
      for (int j = 0; j < c.n; ++j)
        for (int k = 0; k < c.rank; ++k) A.at(r, j) += B.at(r, k) * C.at(k, j);
    Decomposition d(A);
    std::vector<double> sorted = d.w;
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    const double largest = std::max(sorted[0], 1e-300);
    for (int k = 0; k < c.n; ++k) EXPECT_GE(d.w[k], 0.0) << "w[" << k << "]";
    for (int k = 0; k < c.rank; ++k) EXPECT_GT(sorted[k], 1e-6 * largest) << "value " << k;
    // What the fit discards: below 1e-11 of the largest.
    for (int k = c.rank; k < c.n; ++k) EXPECT_LT(sorted[k], 1e-11 * largest) << "value " << k;
    EXPECT_LE(ReconstructionError(d, A), 1e-12 * std::max(MaxAbs(A), 1.0));
    EXPECT_LE(GramError(d.V, Identity), 1e-12);
    EXPECT_EQ("", d.stderrText);
  }
}

// U diag(w) V^T = A, V^T V = I, and U^T U = I on the columns of non-zero
// singular values (all of them when m >= n; with fewer rows than columns
// the other columns of U are zero).
TEST(Svd, RandomMatricesFactorExactly) {
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<double> value(-100.0, 100.0);
  for (int m : {1, 2, 3, 5, 6, 7, 10, 100, 1000}) {
    for (int n = 1; n <= 6; ++n) {
      SCOPED_TRACE("m = " + std::to_string(m) + ", n = " + std::to_string(n));
      RowMatrix A(m, n);
      for (int r = 0; r < m; ++r) for (int c = 0; c < n; ++c) A.at(r, c) = value(random);
      Decomposition d(A);
      EXPECT_EQ("", d.stderrText);
      for (int k = 0; k < n; ++k) EXPECT_GE(d.w[k], 0.0) << "w[" << k << "]";
      EXPECT_LE(ReconstructionError(d, A), 1e-12 * MaxAbs(A));
      EXPECT_LE(GramError(d.V, Identity), 1e-12);
      const double largest = *std::max_element(d.w.begin(), d.w.end());
      auto usedColumns = [&](int i, int j) {
        return i == j && d.w[i] > 1e-11 * largest ? 1.0 : 0.0;
      };
      EXPECT_LE(GramError(d.U, usedColumns), 1e-12);
      int nonZero = 0;
      for (double s : d.w) nonZero += s > 1e-11 * largest;
      EXPECT_EQ(std::min(m, n), nonZero);
    }
  }
}

// NaN defeats every negligibility test: no value converges, each one but
// the first (which has nothing left to split) reports once, and the search
// for a split never runs past the first row.
TEST(Svd, NonConvergenceReportsOncePerValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("n = " + std::to_string(n));
    RowMatrix A(8, n);
    for (int r = 0; r < 8; ++r) for (int c = 0; c < n; ++c) A.at(r, c) = nan;
    Decomposition d(A);
    EXPECT_EQ(n - 1, FailureLines(d.stderrText));
  }
}

// With a NaN norm estimate no element is ever negligible, not even the
// e[0] that is 0 by construction; the split search must still stop at the
// first row instead of testing w[-1] (an AddressSanitizer build reports
// any such read). Every value but the first then fails to converge.
TEST(SvdDiagonalize, SplitSearchStopsAtFirstRowUnderNaNNorm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const int m = 3;
    RowMatrix U(m, n), V(n, n);
    for (int i = 0; i < n; ++i) V.at(i, i) = 1.0;
    for (int r = 0; r < m && r < n; ++r) U.at(r, r) = 1.0;
    std::vector<double> w(n, 2.0), e(n, 1.0);
    e[0] = 0.0;
    testing::internal::CaptureStderr();
    polyfit::Diagonalize(U.rows(), m, n, w.data(), e.data(), V.rows(), nan);
    EXPECT_EQ(n - 1, FailureLines(testing::internal::GetCapturedStderr()));
  }
}

}  // namespace
