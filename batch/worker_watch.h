// worker_watch.h -- rank 0's view of the worker ranks: which are still in the batch, the pair each holds, when each was last heard.
#ifndef PAIRREG_BATCH_WORKER_WATCH_H
#define PAIRREG_BATCH_WORKER_WATCH_H

#include <chrono>
#include <vector>

class WorkerWatch {
 public:
  // Ranks 1 to ranks - 1, all in the batch, holding nothing, heard now.
  WorkerWatch(int ranks, double silenceSeconds);

  void Heard(int rank);
  void Holds(int rank, int index);  // -1: nothing
  void Leaves(int rank);

  int Active() const { return active_; }
  int HeldBy(int rank) const { return workers_[rank].index; }
  // A rank still in the batch that has been silent beyond the limit, or -1.
  int SilentRank() const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Worker {
    bool active = true;
    int index = -1;
    Clock::time_point heard;
  };
  std::vector<Worker> workers_;
  Clock::duration limit_;
  int active_;
};

#endif  // PAIRREG_BATCH_WORKER_WATCH_H
