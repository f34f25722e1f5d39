// stop_signals.cpp -- the stop flag set from the signal handler.
#include "stop_signals.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t firstSignal = 0;

void OnStopSignal(int signal) {
  if (firstSignal != 0) _exit(128 + signal);
  firstSignal = signal;
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return firstSignal; }
