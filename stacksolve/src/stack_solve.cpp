// stack_solve.cpp -- the blocks of a stack solved in z order, each handing its settled sections on.
#include <pairreg/stacksolve.h>

#include <utility>

#include "block_plan.h"
#include "block_solve.h"
#include "stack_checks.h"

namespace pairreg {

// Validates the input, then solves the planned blocks one after another, fetching each block's
// correspondences just before its solve and passing its settled sections to the sink. The
// placements one block leaves in `carried` are moved into the next, so the blocks depend on their
// order. The second overload wraps plain vectors as the source and the sink.
std::string SolveStack(const std::vector<StackSection> &sections,
                       const StackSolveSettings &settings, const CorrespondenceSource &source,
                       const SectionSink &sink) {
  const std::string invalid = CheckStack(sections, settings);
  if (!invalid.empty()) return invalid;
  const int reach = static_cast<int>(settings.distanceWeights.size());
  std::map<int, Placement> carried;
  for (const BlockRange &range : PlanBlocks(static_cast<int>(sections.size()), reach,
                                            settings.blockSections, settings.overlap)) {
    BlockWork work{&sections, &settings, range, {}, std::move(carried)};
    source(range.z0, range.z1, &work.matches);
    std::vector<SolvedSection> settled;
    // A moved-from map has unspecified contents, so it is emptied before the block writes its own
    // placements.
    carried = {};
    const std::string error = SolveBlock(std::move(work), &settled, &carried);
    // Sections of earlier blocks have already gone to the sink by now, so a failure can leave the
    // caller with part of the stack.
    if (!error.empty()) return error;
    for (SolvedSection &section : settled) sink(std::move(section));
  }
  return "";
}

std::string SolveStack(const std::vector<StackSection> &sections,
                       const StackSolveSettings &settings,
                       const std::vector<StackCorrespondence> &correspondences,
                       std::vector<SolvedSection> *solved) {
  solved->clear();
  const auto source = [&](int z0, int z1, std::vector<StackCorrespondence> *out) {
    // The range is half open and both ends must lie inside: for 0 to 10, a match 8->9 is taken and
    // 8->10 is not.
    for (const StackCorrespondence &m : correspondences)
      if (m.sectionA >= z0 && m.sectionB < z1) out->push_back(m);
  };
  return SolveStack(sections, settings, source,
                    [&](SolvedSection &&section) { solved->push_back(std::move(section)); });
}

}  // namespace pairreg
