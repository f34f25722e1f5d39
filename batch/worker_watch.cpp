// worker_watch.cpp -- the workers' last signs of life against the silence limit.
#include "worker_watch.h"

// The vector is indexed by rank, so rank 0 has a slot too, marked inactive and left out of
// `active_`. At least one rank is required, as that slot is written unconditionally.
WorkerWatch::WorkerWatch(int ranks, double silenceSeconds)
    : workers_(static_cast<std::size_t>(ranks)),
      limit_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(silenceSeconds))),
      active_(ranks - 1) {
  workers_[0].active = false;  // rank 0 is the one watching
  for (Worker &worker : workers_) worker.heard = Clock::now();
}

void WorkerWatch::Heard(int rank) { workers_[rank].heard = Clock::now(); }

void WorkerWatch::Holds(int rank, int index) { workers_[rank].index = index; }

void WorkerWatch::Leaves(int rank) {
  // The test keeps a repeated call for one rank from lowering the count twice.
  if (workers_[rank].active) --active_;
  workers_[rank].active = false;
  workers_[rank].index = -1;
}

// The lowest silent rank is returned, and again on later calls until Heard or Leaves is called for
// it.
int WorkerWatch::SilentRank() const {
  const Clock::time_point now = Clock::now();
  for (std::size_t rank = 0; rank < workers_.size(); ++rank)
    if (workers_[rank].active && now - workers_[rank].heard > limit_) return static_cast<int>(rank);
  return -1;
}
