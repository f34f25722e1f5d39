// simulated_magellan.cpp -- the simulated Magellan device's loop: read commands, answer them.
#include "simulated_magellan.h"

#include <poll.h>
#include <unistd.h>

namespace pairreg_test {

namespace {
constexpr int kPollMs = 10;  // how often the loop looks at the stop flag
}  // namespace

SimulatedMagellan::SimulatedMagellan(std::string version)
    : version_(std::move(version)), worker_([this] { Run(); }) {}

SimulatedMagellan::~SimulatedMagellan() {
  stop_ = true;
  worker_.join();
}

std::string SimulatedMagellan::Received() {
  std::lock_guard<std::mutex> hold(lock_);
  return received_;
}

void SimulatedMagellan::Run() {
  std::string command;
  char chunk[64];
  while (!stop_) {
    struct pollfd watched = {pty_.master(), POLLIN, 0};
    if (poll(&watched, 1, kPollMs) <= 0) continue;
    const ssize_t n = read(pty_.master(), chunk, sizeof chunk);
    if (n <= 0) {
      // No slave end is open (between the probe's two openings): wait.
      usleep(kPollMs * 1000);
      continue;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      received_.append(chunk, static_cast<std::size_t>(n));
    }
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\r') {
        Answer(command);
        command.clear();
      } else {
        command.push_back(chunk[i]);
      }
    }
  }
}

void SimulatedMagellan::Answer(const std::string &command) {
  if (command == "vQ") pty_.Send(version_);
}

}  // namespace pairreg_test
