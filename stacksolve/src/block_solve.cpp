// block_solve.cpp -- a block's nodes and terms, the Huber reweighting loop, and its settled sections' reports.
#include "block_solve.h"

#include <algorithm>
#include <cmath>

#include "block_system.h"
#include "mesh_terms.h"
#include "residual_stats.h"
#include "stack_checks.h"

namespace pairreg {

namespace {

// The block's sections laid end to end as one node list.
struct BlockNodes {
  std::vector<int> first;  // by z - z0; -1 for a missing section
  std::vector<double> x;
  std::vector<double> y;
};

// The correspondences in use: the first terms of the block, matches[t]
// being the correspondence of term t.
struct BlockMatches {
  std::vector<SolveTerm> terms;
  std::vector<StackCorrespondence> matches;
  std::vector<int> touching;  // by z - z0
};

BlockNodes LayNodes(const BlockWork &work) {
  BlockNodes nodes;
  const StackSolveSettings &s = *work.settings;
  for (int z = work.range.z0; z < work.range.z1; ++z) {
    const StackSection &section = (*work.sections)[z];
    if (!section.present) {
      nodes.first.push_back(-1);
      continue;
    }
    nodes.first.push_back(static_cast<int>(nodes.x.size()));
    const auto carried = work.carried.find(z);
    for (int j = 0; j < section.nodesY; ++j)
      for (int i = 0; i < section.nodesX; ++i) {
        double x, y;
        CoarsePlace(section.coarse, i * s.spacing, j * s.spacing, &x, &y);
        nodes.x.push_back(x);
        nodes.y.push_back(y);
      }
    if (carried != work.carried.end()) {
      std::copy(carried->second.x.begin(), carried->second.x.end(),
                nodes.x.end() - carried->second.x.size());
      std::copy(carried->second.y.begin(), carried->second.y.end(),
                nodes.y.end() - carried->second.y.size());
    }
  }
  return nodes;
}

std::string GatherMatches(const BlockWork &work, const BlockNodes &nodes, BlockMatches *out) {
  const StackSolveSettings &s = *work.settings;
  const int reach = static_cast<int>(s.distanceWeights.size());
  const BlockRange &r = work.range;
  out->touching.assign(r.z1 - r.z0, 0);
  for (const StackCorrespondence &m : work.matches) {
    const std::string error = CheckCorrespondence(m, *work.sections, reach);
    if (!error.empty()) return error;
    if (m.sectionA < r.z0 || m.sectionB >= r.z1) continue;
    const double weight = m.weight * s.distanceWeights[m.sectionB - m.sectionA - 1];
    SolveTerm term;
    if (weight <= 0 ||
        !CorrespondenceTerm(m, (*work.sections)[m.sectionA], nodes.first[m.sectionA - r.z0],
                            (*work.sections)[m.sectionB], nodes.first[m.sectionB - r.z0],
                            s.spacing, weight, &term))
      continue;
    out->terms.push_back(term);
    out->matches.push_back(m);
    ++out->touching[m.sectionA - r.z0];
    ++out->touching[m.sectionB - r.z0];
  }
  return "";
}

// Sections held where they are: the previous block's, and those with no
// correspondence, which stay at their coarse transform.
bool Held(const BlockWork &work, const BlockMatches &matches, int z) {
  return z < work.range.heldEnd || matches.touching[z - work.range.z0] == 0;
}

// Where each solved mesh's terms start in the term list.
struct MeshTermsAt {
  int z;
  std::size_t term;
};

int NumberUnknowns(const BlockWork &work, const BlockNodes &nodes, const BlockMatches &matches,
                   std::vector<SolveTerm> *terms, std::vector<int> *unknownOf,
                   std::vector<MeshSpan> *meshes, std::vector<MeshTermsAt> *termsAt) {
  unknownOf->assign(nodes.x.size(), -1);
  int unknowns = 0;
  for (int z = work.range.z0; z < work.range.z1; ++z) {
    const int first = nodes.first[z - work.range.z0];
    if (first < 0 || Held(work, matches, z)) continue;
    const StackSection &section = (*work.sections)[z];
    termsAt->push_back({z, terms->size()});
    AppendMeshTerms(section, first, *work.settings, terms);
    meshes->push_back({unknowns, section.nodesX, section.nodesY});
    for (int n = 0; n < section.nodesX * section.nodesY; ++n) (*unknownOf)[first + n] = unknowns++;
  }
  return unknowns;
}

// Holds each solved mesh to the shape of its own rigid placement as now
// solved rather than to its coarse transform, whose rotation may be off by
// a degree or two: the stretch then resists only bending and stretching,
// never the turn the correspondences ask for.
void FollowRigidPlacements(const BlockWork &work, const BlockNodes &nodes,
                           const std::vector<MeshTermsAt> &termsAt, std::vector<SolveTerm> *terms) {
  std::vector<SolveTerm> mesh;
  for (const MeshTermsAt &at : termsAt) {
    StackSection section = (*work.sections)[at.z];
    const int first = nodes.first[at.z - work.range.z0];
    section.coarse = RigidFitOf(section, first, work.settings->spacing, nodes.x, nodes.y);
    mesh.clear();
    AppendMeshTerms(section, first, *work.settings, &mesh);
    std::copy(mesh.begin(), mesh.end(), terms->begin() + at.term);
  }
}

double ResidualLength(const SolveTerm &term, const BlockNodes &nodes) {
  double rx, ry;
  TermResidual(term, nodes.x, nodes.y, &rx, &ry);
  return std::hypot(rx, ry);
}

// The Huber scale for the nodes as they lie: the settings', or twice the
// spread the residuals show (from their median: Rayleigh's for lengths).
double HuberScaleOf(const BlockMatches &matches, const BlockNodes &nodes,
                    const StackSolveSettings &settings) {
  if (settings.huberScale > 0) return settings.huberScale;
  std::vector<double> lengths(matches.terms.size());
  for (std::size_t t = 0; t < lengths.size(); ++t) lengths[t] = ResidualLength(matches.terms[t], nodes);
  if (lengths.empty()) return settings.leastHuberScale;
  const std::size_t middle = lengths.size() / 2;
  std::nth_element(lengths.begin(), lengths.begin() + middle, lengths.end());
  const double spread = lengths[middle] / std::sqrt(2 * std::log(2.0));
  return std::max(settings.leastHuberScale, 2 * spread);
}

// Huber's loss as least squares: a residual beyond the scale counts as if
// its weight fell with its length, so its pull stays bounded. Bounded is
// not enough for a garbled pair, whose hundreds of pulls would rather
// shrink a run of sections together than let them be: a residual beyond
// the rejection scale, which the coarse placement already shows, counts
// no more. The coarse placement's residuals say nothing finer, so the
// first round is plain least squares. Returns whether a weight changed.
bool Reweight(const BlockMatches &matches, const BlockNodes &nodes,
              const StackSolveSettings &settings, bool huber, std::vector<double> *weights) {
  bool changed = false;
  const double scale = huber ? HuberScaleOf(matches, nodes, settings) : 0;
  for (std::size_t t = 0; t < matches.terms.size(); ++t) {
    const double r = ResidualLength(matches.terms[t], nodes);
    double w = r <= scale || !huber ? 1.0 : scale / r;
    if (settings.rejectScale > 0 && r > settings.rejectScale) w = 0;
    changed |= w != (*weights)[t];
    (*weights)[t] = w;
  }
  return changed;
}

double LargestMove(const BlockNodes &before, const BlockNodes &after) {
  double largest = 0;
  for (std::size_t n = 0; n < before.x.size(); ++n)
    largest = std::max(largest, std::hypot(after.x[n] - before.x[n], after.y[n] - before.y[n]));
  return largest;
}

// Leaves in `weights` each correspondence's final weight.
bool Relax(const BlockWork &work, const BlockMatches &matches, BlockNodes *nodes,
           std::vector<double> *weights) {
  // Room for every mesh's terms at once: growing by doubling would hold
  // half as much again as the block needs while it copies.
  std::vector<SolveTerm> terms;
  std::size_t meshTerms = 0;
  for (int z = work.range.z0; z < work.range.z1; ++z)
    if ((*work.sections)[z].present) meshTerms += MeshTermCount((*work.sections)[z], *work.settings);
  terms.reserve(matches.terms.size() + meshTerms);
  terms.assign(matches.terms.begin(), matches.terms.end());
  std::vector<int> unknownOf;
  std::vector<MeshSpan> meshes;
  std::vector<MeshTermsAt> termsAt;
  const int unknowns = NumberUnknowns(work, *nodes, matches, &terms, &unknownOf, &meshes, &termsAt);
  BlockSystem system(terms, std::move(unknownOf), meshes, unknowns);
  std::vector<double> &w = *weights;
  w.assign(terms.size(), 1.0);
  const StackSolveSettings &s = *work.settings;
  for (int round = 0; round < s.reweightings; ++round) {
    if (round > 0) FollowRigidPlacements(work, *nodes, termsAt, &terms);
    Reweight(matches, *nodes, s, round > 0, &w);
    const BlockNodes before = *nodes;
    if (!system.Solve(terms, w, &nodes->x, &nodes->y)) return false;
    if (LargestMove(before, *nodes) < s.settled) break;
  }
  return true;
}

// A section all of whose correspondences were left out is reported as
// having none: nothing but its coarse transform placed it.
SolvedSection Report(const BlockWork &work, const BlockNodes &nodes, const BlockMatches &matches,
                     const std::vector<double> &weights, double huberScale, int z) {
  SolvedSection out;
  out.z = z;
  const StackSection &section = (*work.sections)[z];
  const int first = nodes.first[z - work.range.z0];
  if (first < 0) return out;
  out.status = SectionStatus::kNoCorrespondence;
  out.nodesX = section.nodesX;
  out.nodesY = section.nodesY;
  const int count = section.nodesX * section.nodesY;
  out.x.assign(nodes.x.begin() + first, nodes.x.begin() + first + count);
  out.y.assign(nodes.y.begin() + first, nodes.y.begin() + first + count);
  std::vector<double> residuals;
  std::vector<std::pair<int, double>> asA;  // b and the residual
  for (std::size_t t = 0; t < matches.terms.size(); ++t) {
    const StackCorrespondence &m = matches.matches[t];
    if (m.sectionA != z && m.sectionB != z) continue;
    const double r = ResidualLength(matches.terms[t], nodes);
    residuals.push_back(r);
    if (weights[t] > 0) out.status = SectionStatus::kSolved;
    if (m.sectionA != z) continue;
    asA.emplace_back(m.sectionB, r);
    if (r > huberScale) out.downWeighted.push_back({m.sectionA, m.sectionB, m.nodeI, m.nodeJ, r});
  }
  out.pairs = PairResidualStats(z, std::move(asA), huberScale);
  FillResidualStats(std::move(residuals), &out);
  return out;
}

void Carry(const BlockWork &work, const BlockNodes &nodes, std::map<int, Placement> *carry) {
  carry->clear();
  const int reach = static_cast<int>(work.settings->distanceWeights.size());
  for (int z = work.range.settledEnd - reach; z < work.range.z1; ++z) {
    const int first = nodes.first[z - work.range.z0];
    if (first < 0) continue;
    const StackSection &section = (*work.sections)[z];
    const int count = section.nodesX * section.nodesY;
    Placement &p = (*carry)[z];
    p.x.assign(nodes.x.begin() + first, nodes.x.begin() + first + count);
    p.y.assign(nodes.y.begin() + first, nodes.y.begin() + first + count);
  }
}

}  // namespace

std::string SolveBlock(BlockWork work, std::vector<SolvedSection> *settled,
                       std::map<int, Placement> *carry) {
  BlockNodes nodes = LayNodes(work);
  BlockMatches matches;
  const std::string error = GatherMatches(work, nodes, &matches);
  if (!error.empty()) return error;
  work.matches.clear();
  work.matches.shrink_to_fit();
  std::vector<double> weights;
  if (!Relax(work, matches, &nodes, &weights))
    return "the solve of sections " + std::to_string(work.range.z0) + " to " +
           std::to_string(work.range.z1 - 1) + " did not converge";
  settled->clear();
  const double huberScale = HuberScaleOf(matches, nodes, *work.settings);
  for (int z = work.range.heldEnd; z < work.range.settledEnd; ++z)
    settled->push_back(Report(work, nodes, matches, weights, huberScale, z));
  Carry(work, nodes, carry);
  return "";
}

}  // namespace pairreg
