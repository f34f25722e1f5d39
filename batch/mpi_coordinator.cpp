// mpi_coordinator.cpp -- rank 0: a queue of pending pairs shared by the worker ranks and a local registration thread.
#include <mpi.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "batch_fail.h"
#include "batch_session.h"
#include "mpi_batch.h"
#include "mpi_hand_out.h"
#include "mpi_tags.h"
#include "mpi_text.h"
#include "outcome_text.h"
#include "pair_text.h"

namespace {

class Coordinator : public MpiHandOut<PairOutcome> {
 public:
  Coordinator(BatchSession *session, int ranks, const Heartbeat &heartbeat)
      : MpiHandOut(ranks, heartbeat, kTagOutcome, kTagPair), session_(*session) {}

  int Run() {
    Deal();
    return session_.Finish();
  }

 private:
  bool More() const override {
    return !session_.Stopping() && next_ < session_.pending().size();
  }
  int TakeNext() override { return session_.pending()[next_++]; }

  std::function<PairOutcome()> LocalWork(int index) override {
    const BatchPair &pair = session_.pairs()[index];
    const EngineOptions engine = session_.engine();
    return [&pair, engine] { return RegisterPair(pair, engine); };
  }
  void TakeLocal(int index, PairOutcome outcome) override { session_.Record(index, outcome); }

  std::string ItemText(int index) const override {
    return PairToText(index, session_.pairs()[index]);
  }

  void TakeReport(const std::string &text, int rank) override {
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
  void EndSilent(int rank, int index) override {
    std::string doing = "before it was given a pair";
    if (index >= 0) {
      doing = "while registering " + session_.pairs()[index].image;
      PairOutcome lost;
      lost.status = PairStatus::kFailed;
      lost.reason = "rank " + std::to_string(rank) + " went silent while registering it";
      session_.Record(index, lost);
    }
    session_.WriteSummaryNow();
    EndJobForSilence(rank, doing);
  }

  BatchSession &session_;
  std::size_t next_ = 0;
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
