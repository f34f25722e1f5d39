// residual_stats.h -- a section's residual figures after the solve: RMS, 95th percentile and largest.
#ifndef PAIRREG_STACKSOLVE_RESIDUAL_STATS_H
#define PAIRREG_STACKSOLVE_RESIDUAL_STATS_H

#include <vector>

#include <pairreg/stacksolve.h>

namespace pairreg {

// Fills the section's count, rms, p95 (nearest rank) and largest from the
// lengths of its correspondences' residuals.
void FillResidualStats(std::vector<double> residuals, SolvedSection *section);

}  // namespace pairreg

#endif  // PAIRREG_STACKSOLVE_RESIDUAL_STATS_H
