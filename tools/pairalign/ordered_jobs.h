// ordered_jobs.h -- jobs run one after another, in the order given, on a thread of their own.
#ifndef PAIRREG_PAIRALIGN_ORDERED_JOBS_H
#define PAIRREG_PAIRALIGN_ORDERED_JOBS_H

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class OrderedJobs {
 public:
  OrderedJobs();
  // Runs every job still queued, then ends the thread.
  ~OrderedJobs();
  OrderedJobs(const OrderedJobs &) = delete;
  OrderedJobs &operator=(const OrderedJobs &) = delete;

  // Queues `job` to run after every job queued before it.
  void Add(std::function<void()> job);
  // Returns once every job queued so far has run; rethrows what the first
  // job that failed threw (the jobs after it still run).
  void Drain();

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queued_;
  bool running_ = false;  // a job taken off the queue has not returned yet
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

#endif  // PAIRREG_PAIRALIGN_ORDERED_JOBS_H
