// correlation_test.cpp -- the correlation of summed statistics, its invalid cases, and the energy.
#include "correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using pairreg::SearchEnergy;
using pairreg::StatsCorrelation;

// Feeds small hand-made pixel pairs through the seven sums that the correlation and energy
// functions read, and compares the results with values worked out by hand. SumsOf fills the array
// in the order count, a, aa, b, bb, ab, and leaves the last slot, the spring term, at 0. Invalid
// statistics must give the fixed value of minus a million, valid ones Pearson's coefficient.
struct Pair {
  double a, b;
};

std::vector<double> SumsOf(const std::vector<Pair> &pairs) {
  std::vector<double> sums(7, 0.0);
  for (const Pair &p : pairs) {
    sums[0] += 1;
    sums[1] += p.a;
    sums[2] += p.a * p.a;
    sums[3] += p.b;
    sums[4] += p.b * p.b;
    sums[5] += p.a * p.b;
  }
  return sums;
}

TEST(Correlation, InvalidCasesGiveMinusAMillion) {
  struct Case {
    const char *name;
    std::vector<Pair> pairs;
    float minCount;
  };
  const Case kCases[] = {
      {"no pixels", {}, 0.5f},
      {"no pixels against a threshold of 0: nothing usable", {}, 0.0f},
      {"fewer pixels than minCount", {{1, 2}, {2, 4}, {3, 7}}, 4.0f},
      {"flat image", {{5, 1}, {5, 2}, {5, 3}}, 1.0f},
      {"flat reference", {{1, 9}, {2, 9}, {3, 9}}, 1.0f},
      // Variances 0.0005 x 1: the product falls below 0.001.
      {"nearly flat", {{0, 0}, {0.01, 1}, {0.02, 0}, {0.03, 1}}, 1.0f},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> sums = SumsOf(c.pairs);
    // The fixed value is compared exactly. With a spring term of 0 the energy is its negative,
    // plus a million.
    EXPECT_EQ(-1000000.0, StatsCorrelation(sums.data(), c.minCount));
    EXPECT_EQ(1000000.0, SearchEnergy(sums.data(), c.minCount));
  }
}

TEST(Correlation, IsPearsonsCoefficient) {
  struct Case {
    const char *name;
    std::vector<Pair> pairs;
    double expected;
  };
  // For the last case the sums are 10, 11 and 33 over 4 pairs, so the covariance is 33 - 10 * 11 /
  // 4 = 5.5, not divided by the count.
  const Case kCases[] = {
      {"exactly minCount pixels, proportional", {{1, 2}, {2, 4}, {3, 6}}, 1.0},
      {"opposed", {{1, 3}, {2, 2}, {3, 1}}, -1.0},
      {"unrelated", {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}, 0.0},
      // Covariance 5.5, variances 5 and 8.75.
      {"partial", {{1, 1}, {2, 3}, {3, 2}, {4, 5}}, 5.5 / std::sqrt(43.75)},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> sums = SumsOf(c.pairs);
    EXPECT_NEAR(c.expected, StatsCorrelation(sums.data(), 3.0f), 1e-12);
  }
}

TEST(Correlation, EnergyIsSpringMinusCorrelation) {
  std::vector<double> sums = SumsOf({{1, 2}, {2, 4}, {3, 6}});
  // Slot 6 is added as it stands: 0.75 - 1 = -0.25.
  sums[6] = 0.75;
  EXPECT_NEAR(0.75 - 1.0, SearchEnergy(sums.data(), 1.0f), 1e-12);
}

}  // namespace
