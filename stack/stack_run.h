// stack_run.h -- one run of pairreg_stack: sections and pre-alignment, the neighbour pairs as a batch, then the solve and the outputs.
#ifndef PAIRREG_STACK_RUN_H
#define PAIRREG_STACK_RUN_H

#include <memory>
#include <string>
#include <vector>

#include "batch_session.h"
#include "coarse_file.h"
#include "global_solve.h"
#include "neighbour_pairs.h"
#include "output_lock.h"
#include "prealign.h"
#include "stack_gray.h"
#include "stack_options.h"
#include "stack_sections.h"
#include "stack_stages.h"
#include "stage_items.h"
#include "stage_progress.h"

class StackRun {
 public:
  // Reads the list and every section's size, prepares and locks OUTDIR,
  // pre-aligns the sections (or keeps the pre-alignment of an earlier run
  // of the same list made from the same inputs: coarse_file.h) and writes
  // the pairs' initial maps. Fails through BatchFail, one line, before
  // OUTDIR is touched when the list, a section (too small for --scale too),
  // a user's initial map or an output that would land on an input or
  // another output is at fault. The stages and the pairs print as `output`
  // says. The stages' items are done through `items` (one after another
  // here when null; shared over MPI ranks by pairreg_stack_mpi), with the
  // same results either way.
  StackRun(const StackOptions &options, ProgressOutput output, StageItems *items = nullptr);

  // What the pairs' stage tells the ranks that register them.
  std::string PairsContext() const;

  // The neighbour pairs as a batch in OUTDIR/pairs, resumable like one.
  std::unique_ptr<BatchSession> OpenPairs() const;

  // Once the pairs are through `session` and it has finished with
  // `pairStatus`: the solve, the section maps, the report and the renders,
  // then the files of sections no longer listed removed (written_files.h).
  // Returns the exit status: `pairStatus` when a signal or an unwritable
  // map stopped the pairs (the session tells why), 1 with the one line of
  // reason in *error when the solve or an output failed or no section
  // could be solved (the report and the plot are written, no render), else
  // 0 (the report names every section and pair left out).
  int Complete(const BatchSession &session, int pairStatus, std::string *error);

 private:
  void PrepareFolders();
  bool Rendering() const;
  PrealignSettings PrealignSettingsOf() const;
  void PreAlign();
  void NameFlatSections(std::vector<SectionReport> *rows) const;
  StackPlan PlanSolve(std::vector<PairUse> *uses, CoarsePlacements *start);
  std::string Path(const std::string &name) const { return options_.outdir + "/" + name; }

  StackOptions options_;
  ProgressOutput output_;
  StageProgress progress_;
  OutputLock lock_;
  StageItems serial_;
  StageItems *items_;
  StackInputs inputs_;
  std::vector<StackSectionFile> &sections_ = inputs_.sections;
  std::vector<NeighbourPair> &pairs_ = inputs_.pairs;
  std::vector<BatchPair> &batchPairs_ = inputs_.batchPairs;
  CoarsePlacements placements_;
  StackGray gray_;
  std::string grayText_;  // how the sections became 8 bits, for the report
};

#endif  // PAIRREG_STACK_RUN_H
