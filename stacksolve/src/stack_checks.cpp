// stack_checks.cpp -- what the solve needs of its input, each failure said in one line.
#include "stack_checks.h"

#include <cmath>

namespace pairreg {

namespace {

// Validates the solver's input and returns the first problem found as text, with an empty string
// meaning none. CheckStack goes through the sections in z order and then the settings, while
// CheckCorrespondence judges one match against sections and a reach given by its caller. An absent
// section passes unexamined here, but a correspondence that names it is refused.
std::string CheckSection(const StackSection &section, int z) {
  if (!section.present) return "";
  if (section.nodesX < 2 || section.nodesY < 2)
    return "section " + std::to_string(z) + " has a mesh of fewer than 2 x 2 nodes";
  for (double a : section.coarse.a)
    if (!std::isfinite(a)) return "section " + std::to_string(z) + " has a non-finite coarse transform";
  // The looseness marks are per cell, not per node: a 3 x 4 mesh has 2 x 3 = 6 cells. An empty
  // list is accepted as well. The size check above keeps both factors at 1 or more.
  const std::size_t cells = static_cast<std::size_t>(section.nodesX - 1) * (section.nodesY - 1);
  if (!section.loose.empty() && section.loose.size() != cells)
    return "section " + std::to_string(z) + " marks " + std::to_string(section.loose.size()) +
           " loose cells of its " + std::to_string(cells);
  return "";
}

std::string CheckSettings(const StackSolveSettings &s) {
  // The comparisons are written negated so that NaN, for which every ordering test is false, is
  // refused too.
  if (!(s.spacing > 0)) return "the node spacing must be positive";
  if (s.distanceWeights.empty()) return "no neighbour distance has a weight";
  for (double w : s.distanceWeights)
    if (!(w >= 0) || !std::isfinite(w)) return "distance weights must be finite and not negative";
  if (!(s.huberScale >= 0)) return "the Huber scale must not be negative";
  // The least scale is examined only when huberScale is 0; with a positive huberScale any value of
  // it passes.
  if (s.huberScale == 0 && !(s.leastHuberScale > 0))
    return "the least Huber scale must be positive";
  if (!(s.rejectScale >= 0)) return "the rejection scale must not be negative";
  if (!(s.stretch > 0)) return "the stretch weight must be positive";
  if (!(s.bending >= 0)) return "the bending weight must not be negative";
  if (!(s.anchor > 0)) return "the anchor weight must be positive";
  const int reach = static_cast<int>(s.distanceWeights.size());
  // The reach is the number of distance weights, so three weights call for an overlap of at least
  // 6 and, by the next check, blocks of at least 7 sections.
  if (s.overlap < 2 * reach) return "the block overlap must be at least twice the neighbour distance k";
  if (s.blockSections <= s.overlap) return "a block must hold more sections than its overlap";
  if (s.reweightings < 1) return "the solve needs at least one reweighting";
  return "";
}

std::string Named(const StackCorrespondence &m) {
  return "correspondence " + std::to_string(m.sectionA) + "->" + std::to_string(m.sectionB) +
         " node (" + std::to_string(m.nodeI) + ", " + std::to_string(m.nodeJ) + ")";
}

bool Present(const std::vector<StackSection> &sections, int z) {
  // The range tests come first, so an index outside the stack yields false and is never used to
  // subscript.
  return z >= 0 && z < static_cast<int>(sections.size()) && sections[z].present;
}

}  // namespace

std::string CheckStack(const std::vector<StackSection> &sections,
                       const StackSolveSettings &settings) {
  if (sections.empty()) return "the stack has no section";
  for (std::size_t z = 0; z < sections.size(); ++z) {
    const std::string error = CheckSection(sections[z], static_cast<int>(z));
    if (!error.empty()) return error;
  }
  return CheckSettings(settings);
}

std::string CheckCorrespondence(const StackCorrespondence &m,
                                const std::vector<StackSection> &sections, int reach) {
  const int d = m.sectionB - m.sectionA;
  // With a reach of 2, section 5 may be matched to 6 or 7, but not to itself, to 4 or to 8.
  if (d < 1 || d > reach) return Named(m) + ": sections must be 1 to k apart, a before b";
  if (!Present(sections, m.sectionA) || !Present(sections, m.sectionB))
    return Named(m) + ": names a missing section";
  // Both indices were confirmed by the Present calls above, so this lookup must stay after them.
  const StackSection &a = sections[m.sectionA];
  if (m.nodeI < 0 || m.nodeJ < 0 || m.nodeI >= a.nodesX || m.nodeJ >= a.nodesY)
    return Named(m) + ": no such node";
  if (!std::isfinite(m.qx) || !std::isfinite(m.qy) || !std::isfinite(m.weight) || m.weight < 0)
    return Named(m) + ": point or weight not finite, or weight negative";
  return "";
}

}  // namespace pairreg
