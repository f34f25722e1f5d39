// mpi_coordinator.cpp -- rank 0: a queue of pending pairs shared by the worker ranks and a local registration thread.
#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "batch_fail.h"
#include "batch_session.h"
#include "mpi_batch.h"
#include "mpi_tags.h"
#include "mpi_text.h"
#include "outcome_text.h"
#include "pair_text.h"
#include "worker_watch.h"

namespace {

class Coordinator {
 public:
  Coordinator(BatchSession *session, int ranks, const Heartbeat &heartbeat)
      : session_(*session), heartbeat_(heartbeat), watch_(ranks, heartbeat.limit) {}

  int Run() {
    while (watch_.Active() > 0 || local_.valid() || MoreToHandOut()) {
      bool progressed = CollectLocal();
      // Everything that came in is read before the silences are judged, so
      // that rank 0's own delays never count against a worker.
      while (ServeMessage()) progressed = true;
      EndIfSilent();
      // Nothing came in: wait a little rather than spin against the registrations.
      if (!progressed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return session_.Finish();
  }

 private:
  bool MoreToHandOut() const {
    return !session_.Stopping() && next_ < session_.pending().size();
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

  // Reads one worker's message; true when there was one.
  bool ServeMessage() {
    std::string text;
    int rank = 0, tag = 0;
    if (!TryReceiveText(&text, &rank, &tag)) return false;
    watch_.Heard(rank);
    if (tag == kTagOutcome) Answer(text, rank);
    return true;
  }

  // Records the outcome a request carries and hands out the next pair.
  void Answer(const std::string &report, int rank) {
    if (!report.empty()) RecordReport(report, rank);
    std::string reply;  // empty: no more pairs
    if (MoreToHandOut()) {
      const int index = TakeNext();
      reply = PairToText(index, session_.pairs()[index]);
      watch_.Holds(rank, index);
    } else {
      watch_.Leaves(rank);
    }
    SendText(reply, rank, kTagPair);
  }

  void RecordReport(const std::string &text, int rank) {
    int index = -1;
    PairOutcome outcome;
    if (!OutcomeFromText(text, &index, &outcome) || index != watch_.HeldBy(rank)) {
      std::fprintf(stderr, "%s: rank %d sent a report that cannot be read\n", BatchProgramName(),
                   rank);
      session_.WriteSummaryNow();
      MPI_Abort(MPI_COMM_WORLD, 1);
    }
    session_.Record(index, outcome);
  }

  // A worker that stopped reporting has died or hangs, and MPI would not
  // say which; its pair is recorded as failed and the job ends, since a
  // finalising rank 0 would wait for it too. The next run resumes.
  void EndIfSilent() {
    const int rank = watch_.SilentRank();
    if (rank < 0) return;
    const int index = watch_.HeldBy(rank);
    std::string doing = "before it was given a pair";
    if (index >= 0) {
      doing = "while registering " + session_.pairs()[index].image;
      PairOutcome lost;
      lost.status = PairStatus::kFailed;
      lost.reason = "rank " + std::to_string(rank) + " went silent while registering it";
      session_.Record(index, lost);
    }
    session_.WriteSummaryNow();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: rank %d went silent for %g s %s; ending the job (run again to resume)\n",
                 BatchProgramName(), rank, heartbeat_.limit, doing.c_str());
    MPI_Abort(MPI_COMM_WORLD, 1);
  }

  BatchSession &session_;
  Heartbeat heartbeat_;
  WorkerWatch watch_;
  std::size_t next_ = 0;
  int localIndex_ = -1;
  std::future<PairOutcome> local_;
};

}  // namespace

// Every worker starts by asking for a pair; told there is none, it ends
// and finalises like rank 0 instead of being cut off by an abort.
void ReleaseWorkers(int ranks) {
  for (int worker = 1; worker < ranks; ++worker) {
    MPI_Status status;
    MPI_Probe(MPI_ANY_SOURCE, kTagOutcome, MPI_COMM_WORLD, &status);
    ReceiveProbedText(status);
    SendText(std::string(), status.MPI_SOURCE, kTagPair);
  }
}

int CoordinateSession(BatchSession *session, int ranks, const Heartbeat &heartbeat) {
  return Coordinator(session, ranks, heartbeat).Run();
}

int CoordinateBatch(const BatchOptions &options, int ranks, const Heartbeat &heartbeat) {
  std::unique_ptr<BatchSession> session;
  try {
    // MPI forwards output through a terminal of its own even into a log
    // file, so a line per pair is the only safe choice.
    session = std::make_unique<BatchSession>(options, ProgressOutput::kLines);
  } catch (const BatchStartFailure &failure) {
    PrintFailureLine(failure.what);
    ReleaseWorkers(ranks);
    return 1;
  }
  return CoordinateSession(session.get(), ranks, heartbeat);
}
