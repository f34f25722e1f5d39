// banded_system_test.cpp -- the banded Cholesky solve against the system it was given, and its refusal of an indefinite one.
#include <gtest/gtest.h>

#include <vector>

#include "banded_system.h"

namespace {

using pairreg::BandedSystem;

// A symmetric, diagonally dominant matrix with band 3: a(i, j) for |i - j| <= 3.
double Entry(int i, int j) {
  if (i == j) return 10.0 + i % 3;
  const int d = i > j ? i - j : j - i;
  return d <= 3 ? 1.0 / (d + (i + j) % 2) : 0.0;
}

TEST(BandedSystem, SolvesWhatItWasGiven) {
  const int n = 12, band = 3;
  BandedSystem system(n, band);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j)
      if (i - j <= band) system.Add(i, j, Entry(i, j));
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) x[i] = 1.0 + 0.5 * i - 0.07 * i * i;
  std::vector<double> b(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i] += Entry(i, j) * x[j];
  ASSERT_TRUE(system.Solve(&b));
  for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], b[i], 1e-12) << i;
}

TEST(BandedSystem, AddsBothOrdersIntoOneEntryAndRefusesAnIndefiniteSystem) {
  BandedSystem system(2, 1);
  system.Add(0, 0, 1.0);
  system.Add(1, 1, 1.0);
  system.Add(0, 1, 1.0);
  system.Add(1, 0, 1.0);  // the same entry: now 2, beyond positive definite
  std::vector<double> b = {1.0, 1.0};
  EXPECT_FALSE(system.Solve(&b));
}

}  // namespace
