// solve_start.cpp -- each usable pair read once, fitted rigidly and let go; then the placements from all the fits.
#include "solve_start.h"

#include <cmath>

#include "pair_placements.h"
#include "robust_scale.h"

// Each usable pair is read, fitted rigidly and reduced to one fit and one spread before the next
// is read, so only one pair's correspondences are held at a time. The placements then come from
// all the fits together. `uses` must run parallel to `pairs`.
SolveStart StartFromPairs(const std::vector<StackSectionFile> &sections,
                          const std::vector<NeighbourPair> &pairs,
                          const std::vector<StackAffine> &coarse, int level,
                          const std::vector<PairUse> &uses, PairEvidence *evidence) {
  const double spacing = std::ldexp(1.0, level);
  std::vector<PairRigid> fits;
  std::vector<double> spreads;
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    if (!uses[p].usable) continue;
    std::vector<pairreg::StackCorrespondence> matches;
    evidence->Read(static_cast<int>(p), &matches);
    PairRigid fit;
    if (!FitPairRigid(matches, spacing, &fit)) continue;
    // Closer pairs count for more: sections 1 apart weigh 1, 2 apart 0.5. Both ends must differ,
    // or this divides by zero.
    fit.weight = 1.0 / (pairs[p].b - pairs[p].a);
    fits.push_back(fit);
    std::vector<double> lengths;
    for (const pairreg::StackCorrespondence &m : matches) {
      double x, y;
      // Node indices become pixels first: at level 5, node 3 lies at 96.
      Apply(fit.aToB, m.nodeI * spacing, m.nodeJ * spacing, &x, &y);
      lengths.push_back(std::hypot(x - m.qx, y - m.qy));
    }
    spreads.push_back(RobustScale(std::move(lengths), 2));
  }
  const SectionLayout layout = LayoutOf(sections);
  SolveStart start;
  start.placements = PlaceByPairs(coarse, layout.present, layout.widths, layout.heights, fits);
  start.bendSpread = spreads.empty() ? 0 : MedianOf(spreads);
  return start;
}
