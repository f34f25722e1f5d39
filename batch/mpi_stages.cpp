// mpi_stages.cpp -- a stage's items dealt out over the ranks as the batch's pairs are, and the workers' side of every stage.
#include "mpi_stages.h"

#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "batch_fail.h"
#include "mpi_alive.h"
#include "mpi_hand_out.h"
#include "mpi_tags.h"
#include "mpi_text.h"

namespace {

// Rank 0 deals a stage's items through a StageRound made for that stage, while a worker loops in
// ServeStages until an empty stage text ends it. Items travel as decimal numbers, and results come
// back as number, newline, result. Results from the workers and from rank 0's own work both go to
// the caller's take function, whose false return stops the dealing. StageRound holds only
// references to the caller's items and functions, so these must outlive it; Run deals within one
// statement, while its arguments are still alive.
class StageRound : public MpiHandOut<std::string> {
 public:
  StageRound(const std::string &name, const std::vector<int> &items, const StageItemWork &work,
             const StageItemTake &take, int ranks, const Heartbeat &heartbeat)
      : MpiHandOut(ranks, heartbeat, kTagResult, kTagItem), name_(name), items_(items),
        work_(work), take_(take) {}

 private:
  bool More() const override { return next_ < items_.size(); }
  int TakeNext() override { return items_[next_++]; }

  std::function<std::string()> LocalWork(int item) override {
    return [this, item] { return work_(item); };
  }
  void TakeLocal(int item, std::string result) override { Taken(take_(item, result)); }

  std::string ItemText(int item) const override { return std::to_string(item); }

  void TakeReport(const std::string &text, int rank) override {
    const std::size_t end = text.find('\n');
    char *stop = nullptr;
    const long item = std::strtol(text.c_str(), &stop, 10);
    // The number must end right at the first newline and be the item this rank holds: from a rank
    // holding 7, "7\nabc" passes with result "abc", while "8\nabc" ends the job.
    if (end == std::string::npos || stop != text.c_str() + end || item != watch_.HeldBy(rank)) {
      std::fprintf(stderr, "%s: rank %d sent a %s result that cannot be read\n",
                   BatchProgramName(), rank, name_.c_str());
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
    watch_.Holds(rank, -1);
    Taken(take_(static_cast<int>(item), text.substr(end + 1)));
  }

  // A failed stage hands out no more items.
  void Taken(bool goOn) {
    // Moving next_ to the end makes More() false. Results of items already handed out still reach
    // take_ when they arrive.
    if (!goOn) next_ = items_.size();
  }

  // A stage's items leave nothing to resume by but their outputs, so the
  // job ends as the batch's does: the next run does the stage again.
  void EndSilent(int rank, int item) override {
    const std::string doing = item >= 0 ? "on " + name_ + " item " + std::to_string(item)
                                        : "in the " + name_;
    EndJobForSilence(rank, doing);
  }

  const std::string &name_;
  const std::vector<int> &items_;
  const StageItemWork &work_;
  const StageItemTake &take_;
  std::size_t next_ = 0;
};

void DoItems(const StageItemWork &work, double interval) {
  AskForItems(kTagResult, kTagItem, [&](const std::string &text) {
    const int item = std::atoi(text.c_str());
    // The number goes first so that rank 0 can match the result to the item. Rank 0 splits at the
    // first newline, so the result may contain newlines itself.
    return std::to_string(item) + "\n" + WhileTellingAlive([&] { return work(item); }, interval);
  });
}

}  // namespace

void MpiStageLead::Announce(const std::string &name, const std::string &context) {
  // The newline is sent even when name and context are both empty, so an announcement is never
  // mistaken for the empty text that End sends.
  for (int worker = 1; worker < ranks_; ++worker) SendText(name + "\n" + context, worker, kTagStage);
}

void MpiStageLead::Run(const std::string &name, const std::string &context,
                       const std::vector<int> &items, const StageItemWork &work,
                       const StageItemTake &take) {
  Announce(name, context);
  StageRound(name, items, work, take, ranks_, heartbeat_).Deal();
}

void MpiStageLead::End() {
  for (int worker = 1; worker < ranks_; ++worker) SendText(std::string(), worker, kTagStage);
}

void ServeStages(const StageWorkOf &workOf, const StageOther &other, double heartbeatInterval) {
  for (;;) {
    const std::string text = ReceiveText(0, kTagStage);
    if (text.empty()) return;
    // Only the first newline splits: "a\nb\nc" gives name "a" and context "b\nc". A name must
    // therefore hold no newline.
    const std::size_t end = text.find('\n');
    const std::string name = text.substr(0, end);
    const std::string context = end == std::string::npos ? "" : text.substr(end + 1);
    const StageItemWork work = workOf(name, context);
    if (work)
      DoItems(work, heartbeatInterval);
    else
      other(name, context);
  }
}
