// simulated_magellan.h -- a Magellan device on the master side of a pseudo-terminal, run by a thread.
#ifndef PAIRREG_TESTS_SIMULATED_MAGELLAN_H
#define PAIRREG_TESTS_SIMULATED_MAGELLAN_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "pseudo_terminal.h"

namespace pairreg_test {

// Speaks only when spoken to, so it is silent in Spaceball mode: of the
// carriage-return-ended commands it receives it answers "vQ" with
// `version` and takes the rest silently.
class SimulatedMagellan {
 public:
  explicit SimulatedMagellan(std::string version);
  ~SimulatedMagellan();
  SimulatedMagellan(const SimulatedMagellan &) = delete;
  SimulatedMagellan &operator=(const SimulatedMagellan &) = delete;

  const std::string &port() const { return pty_.slave_path(); }
  // Every byte the device has received so far.
  std::string Received();

 private:
  void Run();
  void Answer(const std::string &command);

  PseudoTerminal pty_;
  const std::string version_;
  std::mutex lock_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_SIMULATED_MAGELLAN_H
