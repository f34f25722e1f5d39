// solve_start.cpp -- each usable pair read once, fitted rigidly and let go; then the placements from all the fits.
#include "solve_start.h"

#include <cmath>
#include <memory>

#include "item_text.h"
#include "pair_placements.h"
#include "robust_scale.h"

namespace {

// What one pair's item reports: its use as the reading left it, and its fit. Unless `fitted` is
// set, `rigid` and `spread` carry no result.
struct PairFit {
  PairUse use;
  bool fitted = false;
  PairRigid rigid;
  double spread = 0;
};

// Samples pair p, fits it rigidly and measures what the fit leaves over. `evidence` must have been
// built on the same `uses`.
PairFit FitPair(const std::vector<NeighbourPair> &pairs, int p, double spacing,
                PairEvidence *evidence, std::vector<PairUse> *uses) {
  std::vector<pairreg::StackCorrespondence> matches;
  evidence->Read(p, &matches);
  PairFit fit;
  // Copied only after Read, which notes in `uses` the count of correspondences or why the pair is
  // left out.
  fit.use = (*uses)[p];
  fit.fitted = FitPairRigid(matches, spacing, &fit.rigid);
  if (!fit.fitted) return fit;
  // Pairs further apart count for less: neighbours weigh 1, sections two apart 0.5. This needs b
  // greater than a.
  fit.rigid.weight = 1.0 / (pairs[p].b - pairs[p].a);
  std::vector<double> lengths;
  for (const pairreg::StackCorrespondence &m : matches) {
    double x, y;
    // Node indices times the spacing are pixels of section a; carried into b they are compared
    // with the matched point. Landing at (103, 204) for a match at (100, 200) leaves a length of
    // 5.
    Apply(fit.rigid.aToB, m.nodeI * spacing, m.nodeJ * spacing, &x, &y);
    lengths.push_back(std::hypot(x - m.qx, y - m.qy));
  }
  // The 2 marks these as lengths of 2-D vectors, so the median is divided by about 1.177: a median
  // length of 2.35 gives a spread of about 2 pixels per axis.
  fit.spread = RobustScale(std::move(lengths), 2);
  return fit;
}

// Written for unfitted pairs too, so that their `use` still reaches the caller. FitFromText reads
// the values back by position and must keep this order.
std::string FitText(const PairFit &fit) {
  return ItemWriter()
      .Number(fit.use.usable)
      .Line(fit.use.whyNot)
      .Number(fit.use.correspondences)
      .Number(fit.fitted)
      .Number(fit.rigid.a)
      .Number(fit.rigid.b)
      .Affine(fit.rigid.aToB)
      .Number(fit.rigid.centreX)
      .Number(fit.rigid.centreY)
      .Number(fit.rigid.weight)
      .Number(fit.spread)
      .Finish();
}

PairFit FitFromText(const std::string &result) {
  ItemReader text(result);
  PairFit fit;
  fit.use.usable = text.Number() != 0;
  fit.use.whyNot = text.Line();
  fit.use.correspondences = text.Integer();
  fit.fitted = text.Number() != 0;
  fit.rigid.a = text.Integer();
  fit.rigid.b = text.Integer();
  fit.rigid.aToB = text.Affine();
  fit.rigid.centreX = text.Number();
  fit.rigid.centreY = text.Number();
  fit.rigid.weight = text.Number();
  fit.spread = text.Number();
  return fit;
}

}  // namespace

// Every rank samples a pair as rank 0 would, into uses of its own in which
// every pair it is given is usable.
StageItemWork PairFitWork(const std::vector<StackSectionFile> &sections,
                          const std::vector<NeighbourPair> &pairs,
                          const std::vector<BatchPair> &batchPairs, const std::string &context) {
  const int level = ItemReader(context).Integer();
  // The three vectors are captured by reference and must outlive the returned work; only the level
  // is copied.
  return [&sections, &pairs, &batchPairs, level](int p) {
    std::vector<PairUse> uses(pairs.size());
    uses[p].usable = true;
    PairEvidence evidence(sections, pairs, batchPairs, level, &uses);
    // The node spacing is 2^level pixels, so level 5 gives 32.
    return FitText(FitPair(pairs, p, std::ldexp(1.0, level), &evidence, &uses));
  };
}

SolveStart StartFromPairs(const std::vector<StackSectionFile> &sections,
                          const std::vector<NeighbourPair> &pairs,
                          const std::vector<BatchPair> &batchPairs,
                          const std::vector<StackAffine> &coarse, int level,
                          std::vector<PairUse> *uses, StageItems *items,
                          StageProgress *progress) {
  std::vector<int> usable;
  // Items are numbered by their index in `pairs`, not by their place in this list, so results can
  // be stored directly under p.
  for (std::size_t p = 0; p < pairs.size(); ++p)
    if ((*uses)[p].usable) usable.push_back(static_cast<int>(p));
  const std::string context = ItemWriter().Number(level).Finish();
  std::vector<PairFit> found(pairs.size());
  progress->Begin(kPairFitStage, static_cast<int>(usable.size()), "pairs");
  int taken = 0;
  items->Run(kPairFitStage, context, usable, PairFitWork(sections, pairs, batchPairs, context),
             [&](int p, const std::string &result) {
               // Results are only stored here, each in its own slot, so the order of their arrival
               // does not affect the outcome.
               found[p] = FitFromText(result);
               progress->Step(++taken);
               return true;
             });
  progress->End();
  // In the order of the pairs, whoever fitted them.
  std::vector<PairRigid> fits;
  std::vector<double> spreads;
  for (int p : usable) {
    PairUse &use = (*uses)[p];
    // The items worked on their own copies of the uses, so their findings must be copied back to
    // reach the caller.
    use.usable = found[p].use.usable;
    use.whyNot = found[p].use.whyNot;
    use.correspondences = found[p].use.correspondences;
    // Such a pair has its use updated but adds neither a fit nor a spread.
    if (!found[p].fitted) continue;
    fits.push_back(found[p].rigid);
    spreads.push_back(found[p].spread);
  }
  const SectionLayout layout = LayoutOf(sections);
  SolveStart start;
  start.placements = PlaceByPairs(coarse, layout.present, layout.widths, layout.heights, fits);
  // The median keeps one badly matched pair from setting the value: spreads of 1, 2 and 9 give 2.
  // The test for empty is needed because MedianOf would return NAN.
  start.bendSpread = spreads.empty() ? 0 : MedianOf(spreads);
  return start;
}
