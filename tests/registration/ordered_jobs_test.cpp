// ordered_jobs_test.cpp -- jobs on their own thread: the order they were given, failures handed to Drain, none lost at the end.
#include "ordered_jobs.h"

#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A first job that waits for Release, so that the jobs after it are queued
// while it still runs.
class HeldFirst {
 public:
  HeldFirst(OrderedJobs &jobs, std::function<void()> then) {
    std::shared_future<void> released = release_.get_future().share();
    jobs.Add([released, then] {
      released.wait();
      then();
    });
  }
  void Release() { release_.set_value(); }

 private:
  std::promise<void> release_;
};

// Jobs queued while the first one is still held run after it, in order;
// the queue's own thread runs them, not the caller's.
TEST(OrderedJobs, RunInTheOrderGivenOnTheirOwnThread) {
  std::vector<int> ran;
  std::vector<std::thread::id> threads;
  OrderedJobs jobs;
  HeldFirst first(jobs, [&] {
    ran.push_back(0);
    threads.push_back(std::this_thread::get_id());
  });
  for (int i = 1; i < 6; ++i)
    jobs.Add([&, i] {
      ran.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  first.Release();
  jobs.Drain();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), ran);
  for (std::thread::id id : threads) EXPECT_NE(std::this_thread::get_id(), id);
}

// Drain hands over the first failure once, after the jobs behind it ran.
TEST(OrderedJobs, DrainRethrowsTheFirstFailureOnce) {
  std::vector<int> ran;
  OrderedJobs jobs;
  jobs.Add([] { throw std::runtime_error("first"); });
  jobs.Add([] { throw std::runtime_error("second"); });
  jobs.Add([&] { ran.push_back(2); });
  try {
    jobs.Drain();
    ADD_FAILURE() << "Drain returned without the failure";
  } catch (const std::runtime_error &failure) {
    EXPECT_STREQ("first", failure.what());
  }
  EXPECT_EQ(std::vector<int>{2}, ran);
  jobs.Drain();  // handed over already: returns
}

// Jobs still queued when the queue goes are run, not dropped.
TEST(OrderedJobs, EndingRunsWhatIsQueued) {
  std::vector<int> ran;
  {
    OrderedJobs jobs;
    HeldFirst first(jobs, [&] { ran.push_back(0); });
    jobs.Add([&] { ran.push_back(1); });
    first.Release();
  }
  EXPECT_EQ((std::vector<int>{0, 1}), ran);
}

}  // namespace
