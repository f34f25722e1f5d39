// correlation.h -- the correlation and the energy that the search minimises, from summed statistics.
#ifndef PAIRREG_ENGINE_CORRELATION_H
#define PAIRREG_ENGINE_CORRELATION_H

namespace pairreg {

// Statistics in the order of the tile sums (n, sumA, sumAA, sumB, sumBB,
// sumAB), then the spring energy: the layout of the search's totals.
constexpr int kStatCount = 6;
constexpr int kTotalCount = 7;
constexpr int kSpringTotal = 6;

// Pearson's coefficient of the image and reference values described by
// `sums`; -1000000 when sums[0] is below minCount or not above 0, or the
// product of the two variances is below 0.001.
double StatsCorrelation(const double sums[kStatCount], float minCount);

// springWeight * sums[6] - correlation of sums[0..5].
double SearchEnergy(const double sums[kTotalCount], float minCount);

}  // namespace pairreg

#endif  // PAIRREG_ENGINE_CORRELATION_H
