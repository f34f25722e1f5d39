// residual_stats.h -- a section's residual figures after the solve: RMS, 95th percentile and largest.
#ifndef PAIRREG_STACKSOLVE_RESIDUAL_STATS_H
#define PAIRREG_STACKSOLVE_RESIDUAL_STATS_H

#include <utility>
#include <vector>

#include <pairreg/stacksolve.h>

namespace pairreg {

// Fills the section's count, rms, p95 (nearest rank) and largest from the
// lengths of its correspondences' residuals.
void FillResidualStats(std::vector<double> residuals, SolvedSection *section);

// The figures of each pair of section a from its correspondences' b and
// residual length, in order of b.
std::vector<PairResiduals> PairResidualStats(int a, std::vector<std::pair<int, double>> residuals,
                                             double huberScale);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_RESIDUAL_STATS_H
