// pair_evidence.cpp -- the pairs judged by their outcome, and their maps sampled on the stack meshes block by block.
#include "pair_evidence.h"

#include "block_mask.h"
#include "map_file.h"
#include "robust_scale.h"
#include "stack_links.h"

#include <pairreg/anyimage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Decides from each registration's outcome whether a pair counts, then turns the counting pairs'
// maps into point correspondences for the solve. JudgePairs applies one cut taken from the whole
// stack, then lets AdmitBridges take back rejected pairs that link separate pieces. PairEvidence
// works on the caller's PairUse entries by reference: it reads a map when a block asks for it and
// writes back the count, or the reason the map failed.
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// A node of the mesh may lie up to a cell beyond the image; the point it
// matches must lie on the other image.
bool Inside(const StackSectionFile &s, double x, double y) {
  return x >= 0 && y >= 0 && x <= s.width - 1 && y <= s.height - 1;
}

// The mask holds one byte per cell of 2^level pixels, and x and y must not be negative. A last
// node past the image is clamped to the last cell: width 100 at level 5 has 4 columns, and x = 128
// gives column 4, cut to 3.
bool Usable(const std::vector<unsigned char> &mask, const StackSectionFile &s, int level, double x,
            double y) {
  if (mask.empty()) return true;
  const int columns = (s.width + (1 << level) - 1) >> level;
  const int rows = (s.height + (1 << level) - 1) >> level;
  const int bx = std::min(columns - 1, static_cast<int>(x) >> level);
  const int by = std::min(rows - 1, static_cast<int>(y) >> level);
  return mask[static_cast<std::size_t>(by) * columns + bx] >= 128;
}

}  // namespace

namespace {

// The correlation cut: kLeastPairCorrelation, or half the stack's median
// where its sections correlate less (real tissue cut thin changes much
// from one section to the next), never below kLeastBridgeCorrelation.
double LeastCorrelation(const std::vector<PairOutcome> &outcomes) {
  std::vector<double> correlations;
  for (const PairOutcome &o : outcomes)
    if (HasMap(o) && std::isfinite(o.correlation)) correlations.push_back(o.correlation);
  if (correlations.empty()) return kLeastPairCorrelation;
  // A median of 0.6 gives 0.3, capped to 0.25; 0.36 gives a cut of 0.18; 0.1 gives 0.05, raised to
  // 0.1.
  return std::clamp(MedianOf(std::move(correlations)) / 2, kLeastBridgeCorrelation,
                    kLeastPairCorrelation);
}

void AdmitBridges(const std::vector<NeighbourPair> &pairs, const std::vector<bool> &present,
                  std::vector<PairUse> *uses) {
  std::vector<int> candidates;
  // The 12 characters tested are the start of the text JudgePairs writes for a low correlation, so
  // rewording it there would end bridging; pairs without a map stay out.
  for (std::size_t p = 0; p < uses->size(); ++p)
    if (!(*uses)[p].usable && (*uses)[p].correlation >= kLeastBridgeCorrelation &&
        (*uses)[p].whyNot.compare(0, 12, "correlation ") == 0)
      candidates.push_back(static_cast<int>(p));
  std::stable_sort(candidates.begin(), candidates.end(), [&](int p, int q) {
    return (*uses)[p].correlation > (*uses)[q].correlation;
  });
  for (int p : candidates) {
    // Rebuilt for each candidate, because a bridge admitted just before may already have joined
    // the same pieces.
    std::vector<bool> linking(uses->size());
    for (std::size_t q = 0; q < uses->size(); ++q) linking[q] = (*uses)[q].usable;
    if (!StackLinks(present, pairs, linking).WouldJoin(p)) continue;
    PairUse &use = (*uses)[p];
    use.usable = use.bridge = true;
    use.note = "used as the only link there, though its " + use.whyNot;
    use.whyNot.clear();
  }
}

}  // namespace

std::vector<PairUse> JudgePairs(const std::vector<PairOutcome> &outcomes,
                                const std::vector<NeighbourPair> &pairs,
                                const std::vector<bool> &present) {
  std::vector<PairUse> uses(outcomes.size());
  const double least = LeastCorrelation(outcomes);
  for (std::size_t p = 0; p < outcomes.size(); ++p) {
    const PairOutcome &o = outcomes[p];
    PairUse &use = uses[p];
    use.correlation = o.correlation;
    // The negated comparison also rejects a NaN correlation, which a plain less-than would let
    // through.
    if (!HasMap(o))
      use.whyNot = o.reason.empty() ? "not registered" : o.reason;
    else if (!(o.correlation >= least))
      use.whyNot = "correlation " + Figure(o.correlation) + " below " + Figure(least);
    use.usable = use.whyNot.empty();
  }
  AdmitBridges(pairs, present, &uses);
  return uses;
}

PairEvidence::PairEvidence(const std::vector<StackSectionFile> &sections,
                           const std::vector<NeighbourPair> &pairs,
                           const std::vector<BatchPair> &batchPairs, int level,
                           std::vector<PairUse> *uses)
    : sections_(sections), pairs_(pairs), batchPairs_(batchPairs), level_(level), uses_(*uses),
      pairsFrom_(sections.size()) {
  for (std::size_t p = 0; p < pairs.size(); ++p) pairsFrom_[pairs[p].a].push_back(static_cast<int>(p));
}

void PairEvidence::operator()(int z0, int z1, std::vector<pairreg::StackCorrespondence> *out) {
  // Both sections must lie in [z0, z1); since a < b, testing a from below and b from above is
  // enough.
  for (int a = z0; a < z1; ++a)
    for (int p : pairsFrom_[a])
      if (pairs_[p].b < z1 && uses_[p].usable) Read(p, out);
}

void PairEvidence::Read(int p, std::vector<pairreg::StackCorrespondence> *out) {
  const NeighbourPair &pair = pairs_[p];
  const StackSectionFile &a = sections_[pair.a], &b = sections_[pair.b];
  FinestMap map;
  const std::string unread = ReadMapFile(batchPairs_[p].output, &map);
  if (!unread.empty()) {
    // Cleared in the shared entry, so later blocks skip this pair.
    uses_[p].usable = false;
    uses_[p].whyNot = unread;
    return;
  }
  const int level = map.level, width = map.width, height = map.height;
  const int ox = map.offsetX, oy = map.offsetY;
  const std::vector<MapElement> &nodes = map.nodes;
  const std::vector<unsigned char> maskA = BlockMask(a, level_), maskB = BlockMask(b, level_);
  // Map nodes per stack node: stack level 6 over a map of level 5 takes every second map node. A
  // map coarser than the stack mesh gives 0, and so no correspondences.
  const int step = level_ >= level ? 1 << (level_ - level) : 0;
  const double unit = std::ldexp(1.0, level);
  const int stackX = (a.width + (1 << level_) - 1) >> level_, stackY = (a.height + (1 << level_) - 1) >> level_;
  int count = 0;
  for (int j = 0; step > 0 && j <= stackY; ++j)
    for (int i = 0; i <= stackX; ++i) {
      const int mi = i * step - ox, mj = j * step - oy;
      if (mi < 0 || mj < 0 || mi >= width || mj >= height) continue;
      const MapElement &n = nodes[static_cast<std::size_t>(mj) * width + mi];
      const double qx = n.x * unit, qy = n.y * unit;
      if (!std::isfinite(qx) || !std::isfinite(qy)) continue;
      // Inside must come before b's mask test, which would index outside the mask for a negative
      // point.
      if (!Usable(maskA, a, level_, std::ldexp(i, level_), std::ldexp(j, level_)) ||
          !Inside(b, qx, qy) || !Usable(maskB, b, level_, qx, qy))
        continue;
      out->push_back({pair.a, pair.b, i, j, qx, qy, 1.0});
      ++count;
    }
  // Set rather than added to, so a pair read again for another block is not counted twice.
  uses_[p].correspondences = count;
}
