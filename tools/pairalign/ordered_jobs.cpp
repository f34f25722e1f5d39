// ordered_jobs.cpp -- the jobs' thread, its queue and the wait for it to empty.
#include "ordered_jobs.h"

#include <utility>

// Runs queued jobs on one thread, with all state shared under mutex_ and one condition variable
// signalling every change. The thread starts in Loop at once, so thread_ has to stay the last
// member, built after those Loop uses.
OrderedJobs::OrderedJobs() : thread_([this] { Loop(); }) {}

OrderedJobs::~OrderedJobs() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void OrderedJobs::Add(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void OrderedJobs::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: Loop takes a job off before running it.
  changed_.wait(lock, [this] { return queued_.empty() && !running_; });
  if (failure_ == nullptr) return;
  std::exception_ptr failure = failure_;
  failure_ = nullptr;
  std::rethrow_exception(failure);
}

void OrderedJobs::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;  // stopping, with nothing left to run
    std::function<void()> job = std::move(queued_.front());
    queued_.pop_front();
    running_ = true;
    // Unlocked while the job runs, so that Add does not wait for it.
    lock.unlock();
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure_ == nullptr) failure_ = failure;
    running_ = false;
    changed_.notify_all();
  }
}
