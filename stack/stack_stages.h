// stack_stages.h -- what any rank needs to do an item of a stack run's stages: the run's sections and pairs, planned as rank 0 plans them, and each stage's work by its name.
#ifndef PAIRREG_STACK_STACK_STAGES_H
#define PAIRREG_STACK_STACK_STAGES_H

#include <string>
#include <vector>

#include "batch_list.h"
#include "neighbour_pairs.h"
#include "stack_options.h"
#include "stack_sections.h"
#include "stage_items.h"

struct StackInputs {
  std::vector<StackSectionFile> sections;
  std::vector<NeighbourPair> pairs;
  std::vector<BatchPair> batchPairs;  // their files, the user's initial maps among them
};

// The neighbour pairs of `sections` and their files under OUTDIR.
void PlanStackPairs(const StackOptions &options, StackInputs *inputs);

// The list read and its pairs planned, for a rank that only works for
// rank 0, which has checked them. Returns "" or one line.
std::string LoadStackInputs(const StackOptions &options, StackInputs *inputs);

// The stage the pairs are registered in, a batch with messages of its own;
// its context carries the sections' gray range.
constexpr const char *kPairsStage = "pairs";

// The work of an item of stage `name` under `context`; empty for any other
// name (the pairs).
StageItemWork StackStageWork(const StackInputs &inputs, const std::string &name,
                             const std::string &context);

#endif  // PAIRREG_STACK_STACK_STAGES_H
