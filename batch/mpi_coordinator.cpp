// mpi_coordinator.cpp -- rank 0: a queue of pending pairs shared by the worker ranks and a local registration thread.
#include <mpi.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "batch_fail.h"
#include "batch_session.h"
#include "mpi_batch.h"
#include "mpi_tags.h"
#include "outcome_text.h"
#include "stop_signals.h"

namespace {

class Coordinator {
 public:
  Coordinator(const BatchOptions &options, int ranks)
      // MPI forwards output through a terminal of its own even into a log
      // file, so a line per pair is the only safe choice.
      : session_(options, false), activeWorkers_(ranks - 1) {}

  int Run() {
    while (activeWorkers_ > 0 || local_.valid() || MoreToHandOut()) {
      const bool progressed = CollectLocal() | ServeWorker();
      // Nothing came in: wait a little rather than spin against the registrations.
      if (!progressed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return session_.Finish();
  }

 private:
  bool MoreToHandOut() const {
    return StopSignal() == 0 && next_ < session_.pending().size();
  }
  int TakeNext() { return session_.pending()[next_++]; }

  // Starts or finishes rank 0's own registration; true when something happened.
  bool CollectLocal() {
    if (local_.valid()) {
      if (local_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
      session_.Record(localIndex_, local_.get());
      return true;
    }
    if (!MoreToHandOut()) return false;
    localIndex_ = TakeNext();
    const BatchPair &pair = session_.pairs()[localIndex_];
    const EngineOptions engine = session_.engine();
    local_ = std::async(std::launch::async, [&pair, engine] { return RegisterPair(pair, engine); });
    return true;
  }

  // Answers one worker's request, recording the outcome it carries.
  bool ServeWorker() {
    int arrived = 0;
    MPI_Status status;
    MPI_Iprobe(MPI_ANY_SOURCE, kTagOutcome, MPI_COMM_WORLD, &arrived, &status);
    if (!arrived) return false;
    int length = 0;
    MPI_Get_count(&status, MPI_CHAR, &length);
    std::string text(static_cast<std::size_t>(length), '\0');
    MPI_Recv(text.data(), length, MPI_CHAR, status.MPI_SOURCE, kTagOutcome, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    if (!text.empty()) RecordReport(text, status.MPI_SOURCE);
    int index = kNoMorePairs;
    if (MoreToHandOut()) index = TakeNext();
    else --activeWorkers_;
    MPI_Send(&index, 1, MPI_INT, status.MPI_SOURCE, kTagPair, MPI_COMM_WORLD);
    return true;
  }

  void RecordReport(const std::string &text, int rank) {
    int index = -1;
    PairOutcome outcome;
    if (!OutcomeFromText(text, &index, &outcome) || index < 0 ||
        index >= static_cast<int>(session_.pairs().size())) {
      std::fprintf(stderr, "%s: rank %d sent a report that cannot be read\n", BatchProgramName(),
                   rank);
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
    session_.Record(index, outcome);
  }

  BatchSession session_;
  int activeWorkers_;
  std::size_t next_ = 0;
  int localIndex_ = -1;
  std::future<PairOutcome> local_;
};

}  // namespace

int CoordinateBatch(const BatchOptions &options, int ranks) {
  Coordinator coordinator(options, ranks);
  return coordinator.Run();
}
