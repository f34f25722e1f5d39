// polyfit_contract_test.cpp -- what Polyfit writes and reads at the edges of its contract: empty and out-of-range counts, NaN input.
#include <gtest/gtest.h>

#include <pairreg/polyfit.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "failure_lines.h"
#include "fit_data.h"

namespace {

using polyfit_test::Correspondences;
using polyfit_test::FailureLines;

constexpr double kGuard = -12345.0;

// Coefficient arrays of ten elements: Polyfit may write the first six only.
struct GuardedCoeffs {
  std::vector<double> x = std::vector<double>(10, kGuard);
  std::vector<double> y = std::vector<double>(10, kGuard);
};

void ExpectSixZerosAndGuards(const GuardedCoeffs &c) {
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(0.0, c.x[k]) << "xCoeffs[" << k << "]";
    EXPECT_EQ(0.0, c.y[k]) << "yCoeffs[" << k << "]";
  }
  for (int k = 6; k < 10; ++k) {
    EXPECT_EQ(kGuard, c.x[k]) << "xCoeffs[" << k << "] written";
    EXPECT_EQ(kGuard, c.y[k]) << "yCoeffs[" << k << "] written";
  }
}

// Counts for which no input may be read: the inputs are null, so a read
// would crash.
TEST(Polyfit, EmptyOrOutOfRangeCountsGiveSixZerosWithoutReading) {
  struct Case { const char *name; int nPoints, nTerms; };
  const Case cases[] = {
      {"no points, no terms", 0, 0},
      {"no points, affine", 0, 3},
      {"no points, quadratic", 0, 6},
      {"no terms", 5, 0},
      {"seven terms", 5, 7},
      {"INT_MAX terms", 5, INT_MAX},
      {"negative terms", 5, -1},
      {"INT_MIN terms", 5, INT_MIN},
      {"negative points", -1, 3},
      {"INT_MIN points", INT_MIN, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GuardedCoeffs coeffs;
    Polyfit(coeffs.x.data(), coeffs.y.data(), nullptr, nullptr, nullptr, nullptr,
            c.nPoints, c.nTerms);
    ExpectSixZerosAndGuards(coeffs);
  }
}

TEST(Polyfit, ZeroTermsIgnorePoints) {
  Correspondences p;
  p.Add(1, 2, 3, 4);
  p.Add(5, 6, 7, 8);
  GuardedCoeffs coeffs;
  Polyfit(coeffs.x.data(), coeffs.y.data(), p.srcX.data(), p.srcY.data(), p.dstX.data(),
          p.dstY.data(), p.size(), 0);
  ExpectSixZerosAndGuards(coeffs);
}

// Every valid term count writes exactly six elements, zeros after nTerms.
TEST(Polyfit, WritesSixElementsForEveryTermCount) {
  Correspondences p;
  for (int i = 0; i < 12; ++i) p.Add(i % 4, i / 4 + 0.5 * i, 1 + i, 2 - i);
  for (int nTerms = 1; nTerms <= 6; ++nTerms) {
    SCOPED_TRACE("nTerms = " + std::to_string(nTerms));
    GuardedCoeffs coeffs;
    Polyfit(coeffs.x.data(), coeffs.y.data(), p.srcX.data(), p.srcY.data(), p.dstX.data(),
            p.dstY.data(), p.size(), nTerms);
    for (int k = 0; k < nTerms; ++k) EXPECT_TRUE(std::isfinite(coeffs.x[k])) << k;
    for (int k = nTerms; k < 6; ++k) {
      EXPECT_EQ(0.0, coeffs.x[k]) << k;
      EXPECT_EQ(0.0, coeffs.y[k]) << k;
    }
    for (int k = 6; k < 10; ++k) {
      EXPECT_EQ(kGuard, coeffs.x[k]) << k;
      EXPECT_EQ(kGuard, coeffs.y[k]) << k;
    }
  }
}

// A NaN coordinate defeats the decomposition's convergence tests: each
// value that fails is reported, the call still completes within its
// bounds, and the unused terms are still zero.
TEST(Polyfit, NaNInputReportsNonConvergenceAndStaysInBounds) {
  Correspondences p;
  for (int i = 0; i < 6; ++i) p.Add(i, i * i % 5, 2 * i, -i);
  p.srcX[2] = std::nan("");
  GuardedCoeffs coeffs;
  testing::internal::CaptureStderr();
  Polyfit(coeffs.x.data(), coeffs.y.data(), p.srcX.data(), p.srcY.data(), p.dstX.data(),
          p.dstY.data(), p.size(), 4);
  const std::string written = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(written.empty());
  EXPECT_GT(FailureLines(written), 0);
  for (int k = 4; k < 6; ++k) {
    EXPECT_EQ(0.0, coeffs.x[k]) << k;
    EXPECT_EQ(0.0, coeffs.y[k]) << k;
  }
  for (int k = 6; k < 10; ++k) EXPECT_EQ(kGuard, coeffs.x[k]) << k;
}

}  // namespace
