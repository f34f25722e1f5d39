// mpi_stages.h -- a program's stages over MPI ranks: rank 0 names each stage and its context to the workers, hands out its items one at a time to whichever rank asks, does items itself on a second thread, and takes every result.
#ifndef PAIRREG_BATCH_MPI_STAGES_H
#define PAIRREG_BATCH_MPI_STAGES_H

#include <functional>
#include <string>
#include <vector>

#include "heartbeat.h"
#include "stage_items.h"

// Rank 0's side. A worker that stays silent beyond the heartbeat's limit
// ends the job in one line (MPI_Abort), as in the batch of pairs.
class MpiStageLead : public StageItems {
 public:
  MpiStageLead(int ranks, const Heartbeat &heartbeat) : ranks_(ranks), heartbeat_(heartbeat) {}

  // Tells every worker the stage `name` and its `context`, does `items`
  // with them (and through `work` here) and hands each result to `take`
  // on this thread, in the order they arrive; returns once all are taken.
  void Run(const std::string &name, const std::string &context, const std::vector<int> &items,
           const StageItemWork &work, const StageItemTake &take) override;

  // Tells every worker stage `name` with `context`, then returns at once:
  // for a stage with its own messages (the batch of pairs).
  void Announce(const std::string &name, const std::string &context);

  // Tells every worker there is nothing more.
  void End();

  int Ranks() const override { return ranks_; }
  const Heartbeat &heartbeat() const { return heartbeat_; }

 private:
  int ranks_;
  Heartbeat heartbeat_;
};

// A worker's side: the work of a stage from its name and context, or an
// empty function for a stage handled whole by `other` (the pairs).
using StageWorkOf = std::function<StageItemWork(const std::string &name, const std::string &context)>;
using StageOther = std::function<void(const std::string &name, const std::string &context)>;

// Every other rank's part: serves the stages rank 0 names until it ends
// them, reporting every heartbeat interval while it works on an item.
void ServeStages(const StageWorkOf &workOf, const StageOther &other, double heartbeatInterval);

#endif  // PAIRREG_BATCH_MPI_STAGES_H
