// global_solve.cpp -- the solve's input from the plan, its output as maps and rows, and the second solve without the pairs it refuted.
#include "global_solve.h"

#include "block_mask.h"
#include "failure_reason.h"
#include "robust_scale.h"
#include "stack_links.h"

#include <pairreg/refine.h>
#include <pairreg/stacksolve.h>
#include <pairreg/warp.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The frame's reference name in every section map's header: no image has it.
constexpr char kFrameName[] = "stack-frame";
constexpr int kMostMeshSide = 64;  // cells
constexpr double kLeastRejectScale = 20;  // pixels
constexpr double kRejectSpreads = 8;
constexpr double kRefutingMultiple = 3;

pairreg::StackSolveSettings SettingsOf(const StackPlan &plan) {
  pairreg::StackSolveSettings settings;
  settings.spacing = std::ldexp(1.0, plan.level);
  int reach = 1;
  for (const NeighbourPair &pair : *plan.pairs) reach = std::max(reach, pair.b - pair.a);
  settings.distanceWeights.clear();
  for (int d = 1; d <= reach; ++d) settings.distanceWeights.push_back(1.0 / d);
  settings.overlap = std::max(16, 2 * reach);
  settings.blockSections = std::max(64, 4 * reach);
  // The stack's own residuals set the Huber scale. Sections bend against
  // each other beyond their rigid placements by as much as the pairs
  // show; only a residual far beyond that is no match at all.
  settings.huberScale = 0;
  settings.rejectScale = std::max(kLeastRejectScale, kRejectSpreads * plan.bendSpread);
  // Each mesh is held to its own rigid placement (the solve follows it):
  // stiffer than the solver's default, because what a section's own
  // deformation cannot be told from is the slow drift of small errors of
  // its pair maps along z.
  settings.stretch = 0.1;
  settings.bending = 0.1;
  return settings;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

class Pass {
 public:
  Pass(const StackPlan &plan, const std::vector<PairUse> &uses, StageProgress *progress,
       std::vector<SectionReport> *rows)
      : plan_(plan), uses_(uses), progress_(progress), rows_(*rows),
        figures_(plan.pairs->size()), huberScales_(plan.pairs->size(), 0.0),
        pairsOf_(plan.sections->size()) {
    for (std::size_t p = 0; p < plan.pairs->size(); ++p) {
      const NeighbourPair &pair = (*plan.pairs)[p];
      pairIndex_[{pair.a, pair.b}] = static_cast<int>(p);
      pairsOf_[pair.a].push_back(static_cast<int>(p));
      pairsOf_[pair.b].push_back(static_cast<int>(p));
    }
  }

  // Each pair's residuals after the solve, by plan index (none: not used).
  const std::vector<pairreg::PairResiduals> &figures() const { return figures_; }
  const std::vector<double> &huberScales() const { return huberScales_; }

  void Take(pairreg::SolvedSection &&solved) {
    for (const pairreg::PairResiduals &pair : solved.pairs) {
      const auto found = pairIndex_.find({pair.sectionA, pair.sectionB});
      if (found == pairIndex_.end()) continue;
      figures_[found->second] = pair;
      huberScales_[found->second] = solved.huberScale;
    }
    SectionReport row = RowOf(solved);
    if (solved.status != pairreg::SectionStatus::kMissing && error_.empty()) error_ = WriteMap(solved);
    rows_.push_back(std::move(row));
    progress_->Step(static_cast<int>(rows_.size()));
  }

  const std::string &error() const { return error_; }

 private:
  SectionReport RowOf(const pairreg::SolvedSection &solved) const {
    const StackSectionFile &s = (*plan_.sections)[solved.z];
    SectionReport row;
    row.z = solved.z;
    row.section = s.entry.missing ? "-" : s.entry.image;
    if (solved.status == pairreg::SectionStatus::kMissing) {
      row.status = kMissing;
      row.neighbours = "-";
      return row;
    }
    row.status = solved.status == pairreg::SectionStatus::kSolved ? kSolved : kUnmatched;
    if (solved.correspondences > 0) {
      row.rms = solved.rms;
      row.p95 = solved.p95;
      row.largest = solved.largest;
    }
    row.displacement = Displacement(solved);
    row.pairRms = PredecessorRms(solved.z);
    DescribePairs(solved.z, &row);
    return row;
  }

  // The residual RMS of the pair with the nearest earlier present section.
  double PredecessorRms(int z) const {
    for (int a = z - 1; a >= 0; --a) {
      if ((*plan_.sections)[a].entry.missing) continue;
      const auto found = pairIndex_.find({a, z});
      if (found == pairIndex_.end() || figures_[found->second].correspondences == 0) return NAN;
      return figures_[found->second].rms;
    }
    return NAN;
  }

  // The neighbours whose correspondences count, and why the others do not.
  void DescribePairs(int z, SectionReport *row) const {
    std::string used, left;
    for (int p : pairsOf_[z]) {
      const NeighbourPair &pair = (*plan_.pairs)[p];
      const int other = pair.a == z ? pair.b : pair.a;
      if (uses_[p].usable && uses_[p].correspondences > 0) {
        used += (used.empty() ? "" : ",") + std::to_string(other);
        if (!uses_[p].note.empty())
          left += (left.empty() ? "" : "; ") + std::string("pair with ") + std::to_string(other) +
                  " " + uses_[p].note;
      } else
        left += (left.empty() ? "" : "; ") + std::string("pair with ") + std::to_string(other) +
                " left out: " + (uses_[p].usable ? "no usable correspondence" : uses_[p].whyNot);
    }
    row->neighbours = used.empty() ? "-" : used;
    row->reason = left;
    if (row->status == kUnmatched)
      row->reason = "no usable match, placed by its pre-alignment" + (left.empty() ? "" : ": " + left);
  }

  double Displacement(const pairreg::SolvedSection &solved) const {
    const StackAffine &coarse = plan_.placements->placement[solved.z];
    const double spacing = std::ldexp(1.0, plan_.level);
    double sum = 0;
    for (int j = 0; j < solved.nodesY; ++j)
      for (int i = 0; i < solved.nodesX; ++i) {
        double cx, cy;
        Apply(coarse, i * spacing, j * spacing, &cx, &cy);
        const int n = j * solved.nodesX + i;
        sum += std::hypot(solved.x[n] - cx, solved.y[n] - cy);
      }
    return sum / (solved.nodesX * solved.nodesY);
  }

  std::string WriteMap(const pairreg::SolvedSection &solved) const {
    const StackSectionFile &s = (*plan_.sections)[solved.z];
    const double unit = std::ldexp(1.0, plan_.level);
    std::vector<MapElement> nodes(solved.x.size());
    for (std::size_t n = 0; n < nodes.size(); ++n)
      nodes[n] = {static_cast<float>((solved.x[n] + plan_.frame.shiftX) / unit),
                  static_cast<float>((solved.y[n] + plan_.frame.shiftY) / unit), 1.0f};
    const MapGrid grid{nodes.data(), plan_.level, solved.nodesX, solved.nodesY, 0, 0};
    const std::string path = plan_.mapsDir + "/" + s.stem + ".map";
    char error[4096];
    if (WriteMapWhole(path.c_str(), &grid, s.entry.image.c_str(), kFrameName, error)) return "";
    return OneLine(error);
  }

  const StackPlan &plan_;
  const std::vector<PairUse> &uses_;
  StageProgress *progress_;
  std::vector<SectionReport> &rows_;
  std::vector<pairreg::PairResiduals> figures_;
  std::vector<double> huberScales_;
  std::vector<std::vector<int>> pairsOf_;  // the pairs each section is in, in plan order
  std::map<std::pair<int, int>, int> pairIndex_;
  std::string error_;
};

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

// Leaves out the pairs the solve refuted, the worst first, but never the
// only link across a place in z; true when one was left out. A pair is
// refuted when most of its correspondences lie beyond the Huber scale and
// its median residual is several times the stack's typical one: on real
// tissue, pairs two sections apart disagree with the chain of their
// neighbours by pixels, and that is the tissue, not a bad pair.
bool LeaveOutRefuted(const StackPlan &plan, const Pass &pass, std::vector<PairUse> *uses) {
  const std::vector<pairreg::PairResiduals> &figures = pass.figures();
  const double typical = TypicalPairResidual(*uses, figures);
  std::vector<int> refuted;
  for (std::size_t p = 0; p < uses->size(); ++p)
    if ((*uses)[p].usable && (*uses)[p].correspondences > 0 && BeyondShare(figures[p]) > 0.5 &&
        figures[p].median > kRefutingMultiple * typical)
      refuted.push_back(static_cast<int>(p));
  std::stable_sort(refuted.begin(), refuted.end(),
                   [&](int p, int q) { return BeyondShare(figures[p]) > BeyondShare(figures[q]); });
  const std::vector<bool> present = LayoutOf(*plan.sections).present;
  bool any = false;
  for (int p : refuted) {
    PairUse &use = (*uses)[p];
    const std::string why = std::to_string(figures[p].beyondHuber) + " of its " +
                            std::to_string(figures[p].correspondences) + " correspondences lie beyond " +
                            Figure(pass.huberScales()[p]) + " px after the solve, their median " +
                            Figure(figures[p].median) + " px against the stack's typical " +
                            Figure(typical) + " px";
    if (StackLinks(present, *plan.pairs, Linking(*uses)).OnlyLink(p)) {
      use.note = "kept, weakened by the robust loss, as the only link there: " + why;
      continue;
    }
    use.usable = false;
    use.whyNot = why;
    any = true;
  }
  return any;
}

// Names each break between pieces of matched sections in the row of the
// piece's first section, and in one line.
StackSplit FindSplits(const StackPlan &plan, const std::vector<PairUse> &uses,
                      std::vector<SectionReport> *rows) {
  const std::vector<bool> linking = Linking(uses);
  const StackLinks links(LayoutOf(*plan.sections).present, *plan.pairs, linking);
  std::vector<bool> matched(plan.sections->size(), false);
  for (std::size_t p = 0; p < plan.pairs->size(); ++p)
    if (linking[p]) matched[(*plan.pairs)[p].a] = matched[(*plan.pairs)[p].b] = true;
  StackSplit split;
  split.pieces = 0;
  std::vector<bool> seen(plan.sections->size(), false);
  std::string breaks;
  int last = -1;  // the last matched section so far
  for (std::size_t z = 0; z < plan.sections->size(); ++z) {
    if (!matched[z]) continue;
    const int piece = links.PieceOf(static_cast<int>(z));
    if (!seen[piece]) {
      seen[piece] = true;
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
  split.pieces = std::max(split.pieces, 1);
  if (split.pieces > 1)
    split.line = "the stack splits into " + std::to_string(split.pieces) + " pieces (at " + breaks +
                 "); each piece is solved on its own, their placement against each other is the "
                 "pre-alignment's";
  return split;
}

}  // namespace

int StackMeshLevel(const std::vector<StackSectionFile> &sections) {
  int longest = 0;
  for (const StackSectionFile &s : sections) longest = std::max({longest, s.width, s.height});
  int level = 5;
  while ((longest + (1 << level) - 1) >> level > kMostMeshSide) ++level;
  return level;
}

StackFrame FrameOf(const std::vector<StackSectionFile> &sections, const CoarsePlacements &placements) {
  double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
  for (std::size_t z = 0; z < sections.size(); ++z) {
    const StackSectionFile &s = sections[z];
    if (s.entry.missing) continue;
    for (const auto &[cx, cy] : {std::pair(0, 0), std::pair(s.width - 1, 0),
                                 std::pair(0, s.height - 1), std::pair(s.width - 1, s.height - 1)}) {
      double x, y;
      Apply(placements.placement[z], cx, cy, &x, &y);
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  StackFrame frame;
  frame.shiftX = -std::floor(left);
  frame.shiftY = -std::floor(top);
  frame.width = static_cast<int>(std::ceil(right + frame.shiftX)) + 1;
  frame.height = static_cast<int>(std::ceil(bottom + frame.shiftY)) + 1;
  return frame;
}

std::string SolveStackMeshes(const StackPlan &plan, std::vector<PairUse> *uses,
                             StageProgress *progress, std::vector<SectionReport> *rows,
                             StackSplit *split) {
  const pairreg::StackSolveSettings settings = SettingsOf(plan);
  std::vector<pairreg::StackSection> sections;
  for (std::size_t z = 0; z < plan.sections->size(); ++z) {
    const StackSectionFile &s = (*plan.sections)[z];
    pairreg::StackSection section;
    section.present = !s.entry.missing;
    if (section.present) {
      section.nodesX = SectionMapNodes(s.width, plan.level);
      section.nodesY = SectionMapNodes(s.height, plan.level);
      section.coarse = plan.placements->placement[z];
      section.loose = LooseCells(s, plan.level, section.nodesX, section.nodesY);
    }
    sections.push_back(section);
  }
  // A refuted pair pulled its sections while it counted; without it the
  // others settle where they agree. Twice is enough for a bad pair to show.
  for (int round = 0; round < 3; ++round) {
    rows->clear();
    progress->Begin(round == 0 ? "global solve" : "global solve without refuted pairs",
                    static_cast<int>(sections.size()), "sections");
    PairEvidence evidence(*plan.sections, *plan.pairs, *plan.batchPairs, plan.level, uses);
    Pass pass(plan, *uses, progress, rows);
    const std::string error = pairreg::SolveStack(
        sections, settings,
        [&evidence](int z0, int z1, std::vector<pairreg::StackCorrespondence> *out) {
          evidence(z0, z1, out);
        },
        [&pass](pairreg::SolvedSection &&solved) { pass.Take(std::move(solved)); });
    if (!error.empty()) return error;
    if (!pass.error().empty()) return pass.error();
    progress->End();
    if (round == 2 || !LeaveOutRefuted(plan, pass, uses)) break;
  }
  *split = FindSplits(plan, *uses, rows);
  return "";
}
