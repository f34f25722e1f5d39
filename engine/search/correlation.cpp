// correlation.cpp -- Pearson's coefficient from six sums, and the energy of a mesh state.
#include "correlation.h"

#include <cmath>

#include "search_settings.h"

namespace pairreg {

double StatsCorrelation(const double sums[kStatCount], float minCount) {
  const double n = sums[0];
  const double sumA = sums[1], sumAA = sums[2];
  const double sumB = sums[3], sumBB = sums[4], sumAB = sums[5];
  // A mask may leave nothing usable, and the threshold 0 with it: no
  // weight is still no correlation.
  if (n < static_cast<double>(minCount) || n <= 0.0) return kInvalidCorrelation;
  const double mA = sumA / n;
  const double mB = sumB / n;
  const double variances = ((sumBB - (mB + mB) * sumB) + n * mB * mB) *
                           ((sumAA - (mA + mA) * sumA) + n * mA * mA);
  if (variances < 0.001) return kInvalidCorrelation;
  return (((sumAB - mA * sumB) - mB * sumA) + n * mA * mB) / std::sqrt(variances);
}

double SearchEnergy(const double sums[kTotalCount], float minCount) {
  return static_cast<double>(kSpringWeight) * sums[kSpringTotal] -
         StatsCorrelation(sums, minCount);
}

}  // namespace pairreg
