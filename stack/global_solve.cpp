// global_solve.cpp -- the solve's input from the plan, its output as maps and rows, and the second solve without the pairs it refuted.
#include "global_solve.h"

#include "block_mask.h"
#include "failure_reason.h"
#include "pair_refutation.h"

#include <pairreg/refine.h>
#include <pairreg/stacksolve.h>
#include <pairreg/warp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

// The frame's reference name in every section map's header: no image has it.
constexpr char kFrameName[] = "stack-frame";
constexpr int kMostMeshSide = 64;  // cells
constexpr double kLeastRejectScale = 20;  // pixels
constexpr double kRejectSpreads = 8;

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

std::string Pixels(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f px", value);
  return text;
}

class Pass {
 public:
  Pass(const StackPlan &plan, const std::vector<PairUse> &uses, double rejectScale,
       StageProgress *progress, std::vector<SectionReport> *rows)
      : plan_(plan), uses_(uses), rejectScale_(rejectScale), progress_(progress), rows_(*rows),
        figures_(plan.pairs->size()),
        pairsOf_(plan.sections->size()), rejected_(plan.sections->size()) {
    for (std::size_t p = 0; p < plan.pairs->size(); ++p) {
      const NeighbourPair &pair = (*plan.pairs)[p];
      pairIndex_[{pair.a, pair.b}] = static_cast<int>(p);
      pairsOf_[pair.a].push_back(static_cast<int>(p));
      pairsOf_[pair.b].push_back(static_cast<int>(p));
    }
  }

  // Each pair's residuals after the solve, by plan index (none: not used).
  const std::vector<pairreg::PairResiduals> &figures() const { return figures_; }

  void Take(pairreg::SolvedSection &&solved) {
    for (const pairreg::PairResiduals &pair : solved.pairs) {
      const auto found = pairIndex_.find({pair.sectionA, pair.sectionB});
      if (found != pairIndex_.end()) figures_[found->second] = pair;
    }
    // Listed with a, which comes first: b's count is whole when b comes.
    for (const pairreg::DownWeighted &d : solved.downWeighted)
      if (d.residual > rejectScale_) ++rejected_[d.sectionA], ++rejected_[d.sectionB];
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
    const std::string rejected = Rejected(solved);
    if (!rejected.empty()) row.reason += (row.reason.empty() ? "" : "; ") + rejected;
    return row;
  }

  // What the solve left out of the section's correspondences, "" when it
  // kept them all: the figures beyond the rejection scale count for nothing.
  std::string Rejected(const pairreg::SolvedSection &solved) const {
    if (solved.correspondences == 0 || !(solved.largest > rejectScale_)) return "";
    const int count = rejected_[solved.z];
    return "residuals up to " + Pixels(solved.largest) + ", beyond the rejection scale of " +
           Pixels(rejectScale_) +
           (count > 0 ? ": " + std::to_string(count) + " correspondences left out" : "");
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
  const double rejectScale_;
  StageProgress *progress_;
  std::vector<SectionReport> &rows_;
  std::vector<pairreg::PairResiduals> figures_;
  std::vector<std::vector<int>> pairsOf_;  // the pairs each section is in, in plan order
  std::map<std::pair<int, int>, int> pairIndex_;
  std::vector<int> rejected_;  // each section's correspondences the solve left out
  std::string error_;
};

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
    Pass pass(plan, *uses, settings.rejectScale, progress, rows);
    const std::string error = pairreg::SolveStack(
        sections, settings,
        [&evidence](int z0, int z1, std::vector<pairreg::StackCorrespondence> *out) {
          evidence(z0, z1, out);
        },
        [&pass](pairreg::SolvedSection &&solved) { pass.Take(std::move(solved)); });
    if (!error.empty()) return error;
    if (!pass.error().empty()) return pass.error();
    progress->End();
    if (round == 2 || !LeaveOutRefuted(*plan.sections, *plan.pairs, pass.figures(), uses)) break;
  }
  *split = FindSplits(*plan.sections, *plan.pairs, *uses, rows);
  return "";
}
