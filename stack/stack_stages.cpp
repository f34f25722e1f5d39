// stack_stages.cpp -- the stages looked up by name; the inputs planned once for both the run and its workers.
#include "stack_stages.h"

#include "prealign.h"
#include "solve_start.h"
#include "stack_outputs.h"
#include "stack_quality.h"
#include "user_maps.h"

// Plans a stack's pairs with their files, and picks the work for a stage by its name.
// PlanStackPairs reads inputs->sections, so these must be loaded first; LoadStackInputs does both
// steps from the list alone. StackStageWork then draws on the inputs so planned.
void PlanStackPairs(const StackOptions &options, StackInputs *inputs) {
  const std::vector<StackSectionFile> &sections = inputs->sections;
  inputs->pairs = PlanNeighbourPairs(sections, options.neighbours);
  inputs->batchPairs = BatchPairsOf(sections, inputs->pairs, options.outdir + "/initial",
                                    options.outdir + "/pairs");
  for (std::size_t p = 0; p < inputs->pairs.size(); ++p) {
    // A pair's a and b are indices into `sections`, and batchPairs runs parallel to pairs, so the
    // same p addresses both.
    const std::string user = UserInitialMap(options.initialDir, sections[inputs->pairs[p].a],
                                            sections[inputs->pairs[p].b]);
    // The user's map takes the place of the path planned under OUTDIR/initial; an empty answer
    // leaves that path.
    if (!user.empty()) inputs->batchPairs[p].initialMapPath = user;
  }
}

std::string LoadStackInputs(const StackOptions &options, StackInputs *inputs) {
  const std::string error = LoadStackSections(options.list, &inputs->sections);
  if (error.empty()) PlanStackPairs(options, inputs);
  return error;
}

StageItemWork StackStageWork(const StackInputs &inputs, const std::string &name,
                             const std::string &context) {
  const std::string stage = name;
  if (stage == kPrealignStage) return PrealignWork(inputs.sections, inputs.pairs, context);
  if (stage == kPairFitStage)
    return PairFitWork(inputs.sections, inputs.pairs, inputs.batchPairs, context);
  if (stage == kQualityStage) return QualityWork(inputs.sections, context);
  if (stage == kRenderStage) return RenderWork(inputs.sections, context);
  return StageItemWork();
}
