// mpi_stages.cpp -- a stage's items shared out like the batch's pairs: a queue on rank 0 served to the workers and to a local thread, silences judged after every read.
#include "mpi_stages.h"

#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "batch_fail.h"
#include "mpi_alive.h"
#include "mpi_tags.h"
#include "mpi_text.h"
#include "worker_watch.h"

namespace {

class StageRound {
 public:
  StageRound(const std::string &name, const std::vector<int> &items, const StageItemWork &work,
             const StageItemTake &take, int ranks, const Heartbeat &heartbeat)
      : name_(name), items_(items), work_(work), take_(take), heartbeat_(heartbeat),
        watch_(ranks, heartbeat.limit) {}

  void Run() {
    while (watch_.Active() > 0 || local_.valid() || next_ < items_.size()) {
      bool progressed = CollectLocal();
      while (ServeMessage()) progressed = true;
      EndIfSilent();
      // Nothing came in: wait a little, but no longer than rank 0's own item.
      if (progressed) continue;
      if (local_.valid())
        local_.wait_for(std::chrono::milliseconds(1));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  bool CollectLocal() {
    if (local_.valid()) {
      if (local_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
      Taken(take_(localItem_, local_.get()));
      return true;
    }
    if (next_ >= items_.size()) return false;
    localItem_ = items_[next_++];
    const int item = localItem_;
    local_ = std::async(std::launch::async, [this, item] { return work_(item); });
    return true;
  }

  bool ServeMessage() {
    std::string text;
    int rank = 0, tag = 0;
    if (!TryReceiveText(&text, &rank, &tag)) return false;
    watch_.Heard(rank);
    if (tag == kTagResult) Answer(text, rank);
    return true;
  }

  void Answer(const std::string &text, int rank) {
    if (!text.empty()) TakeReport(text, rank);
    std::string reply;  // empty: the stage is over for this rank
    if (next_ < items_.size()) {
      const int item = items_[next_++];
      reply = std::to_string(item);
      watch_.Holds(rank, item);
    } else {
      watch_.Leaves(rank);
    }
    SendText(reply, rank, kTagItem);
  }

  void TakeReport(const std::string &text, int rank) {
    const std::size_t end = text.find('\n');
    char *stop = nullptr;
    const long item = std::strtol(text.c_str(), &stop, 10);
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
    if (!goOn) next_ = items_.size();
  }

  // A stage's items leave nothing to resume by but their outputs, so the
  // job ends as the batch's does: the next run does the stage again.
  void EndIfSilent() {
    const int rank = watch_.SilentRank();
    if (rank < 0) return;
    const int item = watch_.HeldBy(rank);
    const std::string doing = item >= 0 ? "on " + name_ + " item " + std::to_string(item)
                                        : "in the " + name_;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: rank %d went silent for %g s %s; ending the job (run again to resume)\n",
                 BatchProgramName(), rank, heartbeat_.limit, doing.c_str());
    MPI_Abort(MPI_COMM_WORLD, 1);
  }

  const std::string &name_;
  const std::vector<int> &items_;
  const StageItemWork &work_;
  const StageItemTake &take_;
  Heartbeat heartbeat_;
  WorkerWatch watch_;
  std::size_t next_ = 0;
  int localItem_ = -1;
  std::future<std::string> local_;
};

void DoItems(const StageItemWork &work, double interval) {
  std::string report;  // empty: the first request
  for (;;) {
    SendText(report, 0, kTagResult);
    const std::string text = ReceiveText(0, kTagItem);
    if (text.empty()) return;
    const int item = std::atoi(text.c_str());
    report = std::to_string(item) + "\n" +
             WhileTellingAlive([&] { return work(item); }, interval);
  }
}

}  // namespace

void MpiStageLead::Announce(const std::string &name, const std::string &context) {
  for (int worker = 1; worker < ranks_; ++worker) SendText(name + "\n" + context, worker, kTagStage);
}

void MpiStageLead::Run(const std::string &name, const std::string &context,
                       const std::vector<int> &items, const StageItemWork &work,
                       const StageItemTake &take) {
  Announce(name, context);
  StageRound(name, items, work, take, ranks_, heartbeat_).Run();
}

void MpiStageLead::End() {
  for (int worker = 1; worker < ranks_; ++worker) SendText(std::string(), worker, kTagStage);
}

void ServeStages(const StageWorkOf &workOf, const StageOther &other, double heartbeatInterval) {
  for (;;) {
    const std::string text = ReceiveText(0, kTagStage);
    if (text.empty()) return;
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
