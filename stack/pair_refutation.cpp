// pair_refutation.cpp -- the pairs the solve refutes left out, never the only link; the pieces a stack falls into named.
#include "pair_refutation.h"

#include <algorithm>
#include <cstdio>

#include "robust_scale.h"
#include "stack_links.h"

namespace {

// Turns the residuals left by the solve into a choice of pairs, then reports where the pairs that
// stay no longer join the stack. LeaveOutRefuted clears `usable` in `uses`; FindSplits reads those
// same flags, so its answer holds only for the flags as they stand when it runs. Both go through
// Linking and StackLinks, so a usable pair without correspondences holds nothing together. Pairs,
// uses and figures are parallel vectors indexed by pair, while sections and rows are indexed by z.
constexpr double kRefutingMultiple = 3;

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// The pairs that hold sections together: usable, with correspondences.
std::vector<bool> Linking(const std::vector<PairUse> &uses) {
  std::vector<bool> linking;
  for (const PairUse &use : uses) linking.push_back(use.usable && use.correspondences > 0);
  return linking;
}

// The share of a pair's correspondences beyond the Huber scale.
double BeyondShare(const pairreg::PairResiduals &figures) {
  return figures.correspondences > 0 ? static_cast<double>(figures.beyondHuber) / figures.correspondences
                                     : 0.0;
}

// The median over the used pairs of their median residuals: how well
// this stack's pairs agree with the solve, typically.
double TypicalPairResidual(const std::vector<PairUse> &uses,
                           const std::vector<pairreg::PairResiduals> &figures) {
  std::vector<double> medians;
  for (std::size_t p = 0; p < uses.size(); ++p)
    if (uses[p].usable && figures[p].correspondences > 0) medians.push_back(figures[p].median);
  return MedianOf(std::move(medians));
}

}  // namespace

bool LeaveOutRefuted(const std::vector<StackSectionFile> &sections,
                     const std::vector<NeighbourPair> &pairs,
                     const std::vector<pairreg::PairResiduals> &figures,
                     std::vector<PairUse> *uses) {
  const double typical = TypicalPairResidual(*uses, figures);
  std::vector<int> refuted;
  // Both tests are strict and both must hold: with a typical residual of 0.4 px, a pair with 6 of
  // 10 correspondences beyond the scale goes only if its median exceeds 1.2 px, and one with 5 of
  // 10 stays.
  for (std::size_t p = 0; p < uses->size(); ++p)
    if ((*uses)[p].usable && (*uses)[p].correspondences > 0 && BeyondShare(figures[p]) > 0.5 &&
        figures[p].median > kRefutingMultiple * typical)
      refuted.push_back(static_cast<int>(p));
  std::stable_sort(refuted.begin(), refuted.end(),
                   [&](int p, int q) { return BeyondShare(figures[p]) > BeyondShare(figures[q]); });
  const std::vector<bool> present = LayoutOf(sections).present;
  bool any = false;
  for (int p : refuted) {
    PairUse &use = (*uses)[p];
    const std::string why = std::to_string(figures[p].beyondHuber) + " of its " +
                            std::to_string(figures[p].correspondences) + " correspondences lie beyond " +
                            Figure(figures[p].huberScale) + " px after the solve, their median " +
                            Figure(figures[p].median) + " px against the stack's typical " +
                            Figure(typical) + " px";
    // The links are rebuilt for each candidate because an earlier removal may have made this pair
    // the last one: of two refuted pairs across the same gap, the worse goes and the other is
    // kept.
    if (StackLinks(present, pairs, Linking(*uses)).OnlyLink(p)) {
      use.note = "kept, weakened by the robust loss, as the only link there: " + why;
      continue;
    }
    use.usable = false;
    use.whyNot = why;
    any = true;
  }
  return any;
}

StackSplit FindSplits(const std::vector<StackSectionFile> &sections,
                      const std::vector<NeighbourPair> &pairs, const std::vector<PairUse> &uses,
                      std::vector<SectionReport> *rows) {
  const std::vector<bool> linking = Linking(uses);
  const StackLinks links(LayoutOf(sections).present, pairs, linking);
  // Sections without a linking pair are skipped below, so a lone unmatched section does not count
  // as a piece.
  std::vector<bool> matched(sections.size(), false);
  for (std::size_t p = 0; p < pairs.size(); ++p)
    if (linking[p]) matched[pairs[p].a] = matched[pairs[p].b] = true;
  StackSplit split;
  split.pieces = 0;
  std::vector<bool> seen(sections.size(), false);
  std::string breaks;
  int last = -1;  // the last matched section so far
  for (std::size_t z = 0; z < sections.size(); ++z) {
    if (!matched[z]) continue;
    const int piece = links.PieceOf(static_cast<int>(z));
    if (!seen[piece]) {
      seen[piece] = true;
      // A break is noted where a new piece first appears: with 0 to 2 linked, 3 unmatched and 4 to
      // 5 linked, it reads "z 2/4" and goes to row 4.
      if (++split.pieces > 1) {
        const std::string where = "z " + std::to_string(last) + "/" + std::to_string(z);
        SectionReport &row = (*rows)[z];
        row.reason = "split: no usable pair links it to z " + std::to_string(last) + " and before" +
                     (row.reason.empty() ? "" : "; " + row.reason);
        breaks += (breaks.empty() ? "" : ", ") + where;
      }
    }
    last = static_cast<int>(z);
  }
  // A stack with no matched section counts as one piece and gets no line.
  split.pieces = std::max(split.pieces, 1);
  if (split.pieces > 1)
    split.line = "the stack splits into " + std::to_string(split.pieces) + " pieces (at " + breaks +
                 "); each piece is solved on its own, their placement against each other is the "
                 "pre-alignment's";
  return split;
}

