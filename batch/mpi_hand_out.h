// mpi_hand_out.h -- items dealt one at a time to whichever worker rank asks, rank 0 doing one itself on a thread of its own, for the batch's pairs and the stack's stages alike; and the workers' asking.
#ifndef PAIRREG_BATCH_MPI_HAND_OUT_H
#define PAIRREG_BATCH_MPI_HAND_OUT_H

#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "batch_fail.h"
#include "heartbeat.h"
#include "mpi_text.h"
#include "worker_watch.h"

// A worker asks with `requestTag`, carrying the report of its last item
// ("" the first time), and is answered with `replyTag`: the next item's
// text, or "" when there are no more. `Result` is what rank 0's own item
// gives. What the items are, and what becomes of their results, is the
// subclass's.
template <class Result>
class MpiHandOut {
 public:
  MpiHandOut(int ranks, const Heartbeat &heartbeat, int requestTag, int replyTag)
      : heartbeat_(heartbeat), watch_(ranks, heartbeat.limit), requestTag_(requestTag),
        replyTag_(replyTag) {}
  virtual ~MpiHandOut() = default;

  void Deal() {
    while (watch_.Active() > 0 || local_.valid() || More()) {
      bool progressed = CollectLocal();
      // Everything that came in is read before the silences are judged, so
      // that rank 0's own delays never count against a worker.
      while (ServeMessage()) progressed = true;
      if (const int rank = watch_.SilentRank(); rank >= 0) EndSilent(rank, watch_.HeldBy(rank));
      // Nothing came in: wait a little, but no longer than rank 0's own item.
      if (progressed) continue;
      if (local_.valid())
        local_.wait_for(std::chrono::milliseconds(1));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 protected:
  virtual bool More() const = 0;
  virtual int TakeNext() = 0;
  // The work of `item` for rank 0's own thread, and what to do with its result.
  virtual std::function<Result()> LocalWork(int item) = 0;
  virtual void TakeLocal(int item, Result result) = 0;
  virtual std::string ItemText(int item) const = 0;
  // A worker's report of the item it held; one that cannot be read ends the job.
  virtual void TakeReport(const std::string &report, int rank) = 0;
  // `rank` has been silent beyond the limit holding `item` (-1: none): ends the job.
  virtual void EndSilent(int rank, int item) = 0;

  // Says that `rank` went silent `doing` what it did, and ends the job.
  [[noreturn]] void EndJobForSilence(int rank, const std::string &doing) const {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: rank %d went silent for %g s %s; ending the job (run again to resume)\n",
                 BatchProgramName(), rank, heartbeat_.limit, doing.c_str());
    MPI_Abort(MPI_COMM_WORLD, 1);
    std::abort();
  }

  const Heartbeat heartbeat_;
  WorkerWatch watch_;

 private:
  // Starts or finishes rank 0's own item; true when something happened.
  bool CollectLocal() {
    if (local_.valid()) {
      if (local_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
      TakeLocal(localItem_, local_.get());
      return true;
    }
    if (!More()) return false;
    localItem_ = TakeNext();
    local_ = std::async(std::launch::async, LocalWork(localItem_));
    return true;
  }

  // Reads one worker's message; true when there was one.
  bool ServeMessage() {
    std::string text;
    int rank = 0, tag = 0;
    if (!TryReceiveText(&text, &rank, &tag)) return false;
    watch_.Heard(rank);
    if (tag == requestTag_) Answer(text, rank);
    return true;
  }

  // Takes the report a request carries and hands out the next item.
  void Answer(const std::string &report, int rank) {
    if (!report.empty()) TakeReport(report, rank);
    std::string reply;  // empty: no more items
    if (More()) {
      const int item = TakeNext();
      reply = ItemText(item);
      watch_.Holds(rank, item);
    } else {
      watch_.Leaves(rank);
    }
    SendText(reply, rank, replyTag_);
  }

  const int requestTag_, replyTag_;
  int localItem_ = -1;
  std::future<Result> local_;
};

// A worker's side of the deal: asks rank 0 with `requestTag`, carrying the
// report of its last item, and answers each item rank 0 gives with `replyTag`
// by `doItem`, until it is given none.
inline void AskForItems(int requestTag, int replyTag,
                        const std::function<std::string(const std::string &item)> &doItem) {
  std::string report;  // empty: the first request
  for (;;) {
    SendText(report, 0, requestTag);
    const std::string item = ReceiveText(0, replyTag);
    if (item.empty()) return;
    report = doItem(item);
  }
}

#endif  // PAIRREG_BATCH_MPI_HAND_OUT_H
