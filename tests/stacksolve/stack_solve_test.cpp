// stack_solve_test.cpp -- the stack solve against synthetic stacks with known truth.
#include <pairreg/stacksolve.h>

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>

#include "synthetic_stack.h"

namespace pairreg {
namespace {

// Runs a solve that is meant to succeed. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value, so after a failure the caller still goes on with whatever came
// back. One result per input section is expected, which is what lets the tests index by z.
std::vector<SolvedSection> Solve(const SyntheticStack &stack, const StackSolveSettings &settings) {
  std::vector<SolvedSection> solved;
  const std::string error = SolveStack(stack.sections, settings, stack.matches, &solved);
  EXPECT_EQ(error, "");
  EXPECT_EQ(solved.size(), stack.sections.size());
  return solved;
}

// Needs at least one value: for an empty vector max_element returns end(), which must not be
// dereferenced.
double Largest(const std::vector<double> &values) {
  return *std::max_element(values.begin(), values.end());
}

// Removes every correspondence that names z on either side. A test that marks a section as missing
// needs this, because SolveStack refuses matches that refer to an absent section.
void DropMatchesOf(int z, SyntheticStack *stack) {
  auto &m = stack->matches;
  m.erase(std::remove_if(m.begin(), m.end(),
                         [z](const StackCorrespondence &c) {
                           return c.sectionA == z || c.sectionB == z;
                         }),
          m.end());
}

SyntheticOptions Quiet() {
  SyntheticOptions o;
  o.pointNoise = 0.05;
  return o;
}

// The 0.0 start makes the sum a double; an empty vector would give 0 / 0, not a number.
double Mean(const std::vector<double> &values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

TEST(StackSolve, RecoversTheTruthUpToOneSharedAffine) {
  const SyntheticStack stack = MakeSyntheticStack(Quiet());
  const std::vector<SolvedSection> solved = Solve(stack, {});
  const std::vector<double> errors = ErrorsAfterSharedAffine(solved, stack);
  for (const SolvedSection &s : solved) {
    EXPECT_EQ(s.status, SectionStatus::kSolved);
    EXPECT_GT(s.correspondences, 0);
    EXPECT_LT(s.rms, 0.2);
    EXPECT_LE(s.rms, s.largest);
    EXPECT_LE(s.p95, s.largest);
    // Ordinary point noise must not be mistaken for garbling, so a clean stack reports nothing as
    // down-weighted.
    EXPECT_TRUE(s.downWeighted.empty());
  }
  EXPECT_LT(Largest(errors), 0.2);
  EXPECT_LT(Mean(errors), 0.12);
}

// The frame is the coarse transforms' on average: the one transform the
// solve may differ from the truth by is a rotation of well under a
// degree, with no scale, and the mean displacement from the coarse
// placement has no translation.
TEST(StackSolve, GaugeNeitherShrinksNorShiftsTheFrame) {
  const SyntheticStack stack = MakeSyntheticStack(Quiet());
  const std::vector<SolvedSection> solved = Solve(stack, {});
  double linear[4];
  ErrorsAfterSharedAffine(solved, stack, linear);
  // The singular values are the transform's stretch along two perpendicular axes, and a pure
  // rotation leaves both at 1. The tolerance of 5e-4 comes to about 0.13 pixels across a 256-pixel
  // section.
  const Eigen::JacobiSVD<Eigen::Matrix2d> svd(
      (Eigen::Matrix2d() << linear[0], linear[1], linear[2], linear[3]).finished());
  EXPECT_NEAR(svd.singularValues()[0], 1.0, 5e-4);
  EXPECT_NEAR(svd.singularValues()[1], 1.0, 5e-4);
  double sumX = 0, sumY = 0;
  int nodes = 0;
  for (const SolvedSection &s : solved) {
    const StackSection &section = stack.sections[s.z];
    for (int j = 0; j < s.nodesY; ++j)
      for (int i = 0; i < s.nodesX; ++i, ++nodes) {
        // The coarse transform takes (x, y) to (a0 + a1 x + a2 y, a3 + a4 x + a5 y). Nodes are 32
        // pixels apart, so node (2, 1) starts from pixel (64, 32).
        const double *a = section.coarse.a;
        sumX += s.x[j * s.nodesX + i] - (a[0] + a[1] * i * 32 + a[2] * j * 32);
        sumY += s.y[j * s.nodesX + i] - (a[3] + a[4] * i * 32 + a[5] * j * 32);
      }
  }
  // Only the average over all nodes is held at zero; single sections may still move away from
  // their coarse placement.
  EXPECT_NEAR(sumX / nodes, 0.0, 0.01);
  EXPECT_NEAR(sumY / nodes, 0.0, 0.01);
}

// Each pair's registration misses by its own shift: chained pairs add
// those up along z like a random walk, pairs two apart check them. A walk
// is a wild thing, so the drift is summed over a few stacks.
TEST(StackSolve, NeighboursTwoApartDriftLessThanAChain) {
  SyntheticOptions o = Quiet();
  o.sections = 100;
  o.nodesX = o.nodesY = 3;
  o.pairNoise = 0.3;
  StackSolveSettings chain;
  // The weights go by distance along z, neighbours first. The 0 silences pairs two apart while
  // their correspondences stay in the input, so both solves get the same matches.
  chain.distanceWeights = {1.0, 0.0};
  double chained = 0, twoApart = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    o.seed = seed;
    const SyntheticStack stack = MakeSyntheticStack(o);
    // Both solves run on the same stack for each seed, so the weights are the only difference
    // between the two sums.
    chained += Mean(ErrorsAfterSharedAffine(Solve(stack, chain), stack));
    twoApart += Mean(ErrorsAfterSharedAffine(Solve(stack, {}), stack));
  }
  EXPECT_GT(chained, 1.5 * twoApart);
}

TEST(StackSolve, GarbledSectionIsDownWeightedAndItsNeighboursStay) {
  constexpr int kGarbled = 8;
  SyntheticStack stack = MakeSyntheticStack(Quiet());
  std::mt19937 random(7);
  // The 9 nodes of a side span 8 cells of 32 pixels, so the garbled points still fall within the
  // section and cannot be told by their range.
  std::uniform_real_distribution<double> inside(0, 8 * 32);
  int garbledAsA = 0;
  for (StackCorrespondence &m : stack.matches)
    if (m.sectionA == kGarbled || m.sectionB == kGarbled) {
      m.qx = inside(random);
      m.qy = inside(random);
      // Counts only the matches where the garbled section is A, because a solved section lists
      // down-weighted matches under their sectionA.
      garbledAsA += m.sectionA == kGarbled;
    }
  StackSolveSettings plain;
  // With the Huber scale this large no residual here leaves the quadratic part, and with rejection
  // at 0 the run is plain least squares.
  plain.huberScale = 1e6;
  plain.rejectScale = 0;
  for (const bool robust : {true, false}) {
    const std::vector<SolvedSection> solved = Solve(stack, robust ? StackSolveSettings() : plain);
    const std::vector<double> errors = ErrorsAfterSharedAffine(solved, stack, nullptr, kGarbled);
    // Pairs reach two sections along z, so sections 6, 7, 9 and 10 are the ones matched directly
    // to the garbled section 8.
    const double neighbours = std::max(std::max(errors[kGarbled - 2], errors[kGarbled - 1]),
                                       std::max(errors[kGarbled + 1], errors[kGarbled + 2]));
    // The plain run has to show harm to the neighbours; without that, the robust run's small error
    // would prove nothing.
    if (!robust) {
      EXPECT_GT(neighbours, 1.0) << "least squares without the robust loss";
      continue;
    }
    EXPECT_LT(neighbours, 0.4);
    // Not all are demanded: a random point can land close to the right place by chance and keep
    // its weight.
    EXPECT_GT(solved[kGarbled].downWeighted.size(), 0.9 * garbledAsA);
    // Section 4 is the yardstick because it is four away and so shares no pair with the garbled
    // one.
    EXPECT_GT(solved[kGarbled].rms, 100 * solved[kGarbled - 4].rms);
    for (const SolvedSection &s : solved)
      for (const DownWeighted &d : s.downWeighted) {
        EXPECT_EQ(d.sectionA, s.z);
        // Matches between two good sections must keep their full weight, even next to the garbled
        // one.
        EXPECT_TRUE(d.sectionA == kGarbled || d.sectionB == kGarbled);
      }
  }
}

TEST(StackSolve, MissingSectionIsBridgedByNeighboursTwoApart) {
  SyntheticStack stack = MakeSyntheticStack(Quiet());
  stack.sections[6].present = false;
  // With section 6 out, the pair 5-7 is the only link left between the two halves of the stack.
  DropMatchesOf(6, &stack);
  const std::vector<SolvedSection> solved = Solve(stack, {});
  EXPECT_EQ(solved[6].status, SectionStatus::kMissing);
  // A missing section keeps its entry in the results, without nodes, so that solved[z] still
  // refers to section z.
  EXPECT_TRUE(solved[6].x.empty());
  const std::vector<double> errors = ErrorsAfterSharedAffine(solved, stack);
  EXPECT_LT(std::max(errors[5], errors[7]), 0.2);
  EXPECT_LT(Largest(errors), 0.25);
}

// Whether its correspondences are missing or all far beyond the
// rejection scale, the section stays where its coarse transform puts it.
TEST(StackSolve, SectionWithoutUsableCorrespondencesStaysAtItsCoarseTransformAndIsReported) {
  constexpr int kAlone = 10;
  for (const bool garbled : {false, true}) {
    SyntheticStack stack = MakeSyntheticStack(Quiet());
    for (StackCorrespondence &m : stack.matches)
      if (m.sectionA == kAlone || m.sectionB == kAlone) m.qx += 30;
    if (!garbled) DropMatchesOf(kAlone, &stack);
    const std::vector<SolvedSection> solved = Solve(stack, {});
    const SolvedSection &alone = solved[kAlone];
    EXPECT_EQ(alone.status, SectionStatus::kNoCorrespondence) << garbled;
    // The count includes rejected matches, so this status can come with a nonzero count;
    // downWeighted tells the two cases apart.
    EXPECT_EQ(alone.correspondences > 0, garbled);
    EXPECT_EQ(alone.downWeighted.empty(), !garbled);
    const double *a = stack.sections[kAlone].coarse.a;
    // The 9 x 9 nodes must be there before the loop indexes them.
    ASSERT_EQ(alone.x.size(), 81u);
    for (int j = 0; j < 9; ++j)
      for (int i = 0; i < 9; ++i) {
        // The tolerance allows rounding only: nothing may pull the section off its coarse
        // placement.
        EXPECT_NEAR(alone.x[j * 9 + i], a[0] + a[1] * i * 32 + a[2] * j * 32, 1e-6);
        EXPECT_NEAR(alone.y[j * 9 + i], a[3] + a[4] * i * 32 + a[5] * j * 32, 1e-6);
      }
    const std::vector<double> errors = ErrorsAfterSharedAffine(solved, stack);
    // Sections 9 and 11 remain tied to each other by the pair that skips over section 10.
    EXPECT_LT(std::max(errors[kAlone - 1], errors[kAlone + 1]), 0.2) << garbled;
  }
}

// A blocked solve takes its frame from its first block: it may differ
// from the whole solve's by one transform near the identity, beyond which
// its seams must not show.
TEST(StackSolve, BlocksAgreeWithOneWholeSolve) {
  SyntheticOptions o = Quiet();
  o.sections = 40;
  o.nodesX = o.nodesY = 6;
  const SyntheticStack stack = MakeSyntheticStack(o);
  const std::vector<SolvedSection> whole = Solve(stack, {});
  // Putting the whole solve in place of the truth turns ErrorsAfterSharedAffine into a measure of
  // how far the blocked solve departs from it.
  SyntheticStack wholeAsTruth = stack;
  for (const SolvedSection &s : whole) {
    wholeAsTruth.truthX[s.z] = s.x;
    wholeAsTruth.truthY[s.z] = s.y;
  }
  struct Shape {
    int block, overlap;
  };
  // Each block is shorter than the 40 sections, so every shape needs more than one block. The
  // overlaps also differ, so agreement cannot hang on one layout.
  for (const Shape shape : {Shape{24, 16}, Shape{30, 16}, Shape{30, 20}}) {
    StackSolveSettings settings;
    settings.blockSections = shape.block;
    settings.overlap = shape.overlap;
    const std::vector<SolvedSection> blocked = Solve(stack, settings);
    for (std::size_t z = 0; z < whole.size(); ++z) {
      // Sections in an overlap are solved in more than one block but must appear once, in z order.
      ASSERT_EQ(blocked[z].z, static_cast<int>(z));
      // The count must match the whole solve's, so matches inside an overlap are neither counted
      // twice nor lost at a seam.
      EXPECT_EQ(blocked[z].correspondences, whole[z].correspondences);
    }
    double linear[4];
    const std::vector<double> seams = ErrorsAfterSharedAffine(blocked, wholeAsTruth, linear);
    EXPECT_LT(Largest(seams), 0.05) << shape.block << " sections a block, " << shape.overlap
                                    << " overlapping";
    EXPECT_NEAR(linear[0], 1, 2e-3);
    EXPECT_NEAR(linear[3], 1, 2e-3);
  }
}

TEST(StackSolve, RefusesInvalidInputInOneLine) {
  const SyntheticStack good = MakeSyntheticStack(Quiet());
  struct Case {
    const char *what;
    // Takes both the stack and the settings so that a row can spoil either, and changes one thing
    // so that the refusal can have only that cause.
    std::function<void(SyntheticStack *, StackSolveSettings *)> spoil;
  };
  // Pairs reach k = 2 sections, so an overlap of 3 is below the 4 required. Node 9 is one past the
  // last of a nine-node side, and moving sectionB by 2 puts a pair at least three apart.
  const Case cases[] = {
      {"empty stack", [](SyntheticStack *s, StackSolveSettings *) { s->sections.clear(); }},
      {"overlap below 2 k", [](SyntheticStack *, StackSolveSettings *t) { t->overlap = 3; }},
      {"block within its overlap",
       [](SyntheticStack *, StackSolveSettings *t) { t->blockSections = t->overlap; }},
      {"one-node-wide mesh", [](SyntheticStack *s, StackSolveSettings *) { s->sections[3].nodesX = 1; }},
      {"sections too far apart",
       [](SyntheticStack *s, StackSolveSettings *) { s->matches[5].sectionB += 2; }},
      {"no such node", [](SyntheticStack *s, StackSolveSettings *) { s->matches[5].nodeI = 9; }},
      {"missing section matched",
       [](SyntheticStack *s, StackSolveSettings *) { s->sections[1].present = false; }},
      {"negative weight", [](SyntheticStack *s, StackSolveSettings *) { s->matches[0].weight = -1; }},
  };
  for (const Case &c : cases) {
    // Each row starts from a fresh copy, so one row's damage does not carry over to the next.
    SyntheticStack stack = good;
    StackSolveSettings settings;
    c.spoil(&stack, &settings);
    std::vector<SolvedSection> solved;
    const std::string error = SolveStack(stack.sections, settings, stack.matches, &solved);
    EXPECT_NE(error, "") << c.what;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
}


// Section 1 parts along a column of cells (a fold): its right half shows
// what lies 6 pixels further right. A stiff mesh follows both halves only
// where its cells are loose.
TEST(StackSolve, ASectionPartsWhereItsCellsAreLoose) {
  // Cell column 4 lies between node columns 4 and 5, so nodes 0 to 4 form the left half and 5 to 8
  // the right.
  constexpr int kNodes = 9, kTear = 4;  // the loose cells' column
  constexpr double kSpacing = 32, kShift = 6;
  std::vector<StackSection> sections(3);
  for (StackSection &s : sections) s.nodesX = s.nodesY = kNodes;
  // What section 1 shows at its pixel x, and the inverse.
  const auto shows = [&](int i) { return i * kSpacing + (i > kTear ? kShift : 0); };
  std::vector<StackCorrespondence> matches;
  for (int j = 0; j < kNodes; ++j)
    for (int i = 0; i < kNodes; ++i) {
      // These two columns border the parting cells. Without matches there, the step is left to the
      // mesh to place.
      if (i == kTear || i == kTear + 1) continue;  // by the fold
      const double y = j * kSpacing;
      // Section 1 shows at pixel x what lies at x + 6, so section 0's node 6, at 192, is found at
      // 186 in section 1.
      matches.push_back({0, 1, i, j, i * kSpacing - (i > kTear ? kShift : 0), y, 1.0});
      // The same fold seen from the other side: section 1's node 6, at 192, shows what section 2
      // has at 198.
      matches.push_back({1, 2, i, j, shows(i), y, 1.0});
    }
  StackSolveSettings settings;
  settings.distanceWeights = {1.0};
  // Both stiffness terms are set high, so a mesh with no loose cells resists a 6-pixel jump within
  // one 32-pixel cell.
  settings.stretch = settings.bending = 10.0;
  // Indexed by the bool `loose`: entry 0 is the stiff run, entry 1 the loosened one.
  double largest[2];
  for (bool loose : {false, true}) {
    // One flag per cell, not per node: 8 x 8 = 64, row by row. Loosening column 4 sets indices 4,
    // 12 and so on up to 60, a break running from top to bottom.
    sections[1].loose.assign((kNodes - 1) * (kNodes - 1), 0);
    if (loose)
      for (int j = 0; j + 1 < kNodes; ++j) sections[1].loose[j * (kNodes - 1) + kTear] = 1;
    std::vector<SolvedSection> solved;
    ASSERT_EQ(SolveStack(sections, settings, matches, &solved), "");
    largest[loose] = solved[1].largest;
  }
  // The stiff run must miss by more than a pixel, which shows that the good fit below comes from
  // the loose cells and not from a mesh that was soft anyway.
  EXPECT_GT(largest[0], 1.0);
  EXPECT_LT(largest[1], 0.1);
}

}  // namespace
}  // namespace pairreg
