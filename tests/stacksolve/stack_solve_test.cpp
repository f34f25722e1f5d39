// stack_solve_test.cpp -- the stack solve against synthetic stacks with known truth.
#include <pairreg/stacksolve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "synthetic_stack.h"

namespace pairreg {
namespace {

std::vector<SolvedSection> Solve(const SyntheticStack &stack, const StackSolveSettings &settings) {
  std::vector<SolvedSection> solved;
  const std::string error = SolveStack(stack.sections, settings, stack.matches, &solved);
  EXPECT_EQ(error, "");
  EXPECT_EQ(solved.size(), stack.sections.size());
  return solved;
}

double Largest(const std::vector<double> &values) {
  return *std::max_element(values.begin(), values.end());
}

void DropMatchesOf(int z, SyntheticStack *stack) {
  auto &m = stack->matches;
  m.erase(std::remove_if(m.begin(), m.end(),
                         [z](const StackCorrespondence &c) {
                           return c.sectionA == z || c.sectionB == z;
                         }),
          m.end());
}

TEST(StackSolve, RecoversTheTruthUpToOneSharedAffine) {
  const SyntheticStack stack = MakeSyntheticStack({});
  const std::vector<SolvedSection> solved = Solve(stack, {});
  const std::vector<double> errors = ErrorsAfterSharedAffine(solved, stack);
  for (const SolvedSection &s : solved) {
    EXPECT_EQ(s.status, SectionStatus::kSolved);
    EXPECT_GT(s.correspondences, 0);
    EXPECT_LT(s.rms, 0.3);
    EXPECT_TRUE(s.downWeighted.empty());
  }
  EXPECT_LT(Largest(errors), 0.1);
}
}  // namespace
}  // namespace pairreg
