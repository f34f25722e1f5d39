// stop_signals.cpp -- the stop flag set from the signal handler, and the file size signal ignored.
#include "stop_signals.h"

#include <signal.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t firstSignal = 0;

void OnStopSignal(int signal) {
  if (firstSignal != 0) {
    // Dying by the signal itself tells the shell what happened, which an
    // exit status of 128 + n only imitates.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, signal);
    sigprocmask(SIG_UNBLOCK, &handled, nullptr);
    raise(signal);
    _exit(128 + signal);
  }
  firstSignal = signal;
  // Someone at the terminal must learn that the key was heard while the
  // current pair, perhaps minutes long, is finished.
  if (isatty(STDERR_FILENO)) {
    static const char kAcknowledged[] =
        "\nstopping after the current pair; again to stop now\n";
    const ssize_t ignored = write(STDERR_FILENO, kAcknowledged, sizeof kAcknowledged - 1);
    (void)ignored;
  }
}

}  // namespace

void InstallStopSignals() {
  IgnoreFileSizeSignal();
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void IgnoreFileSizeSignal() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

int StopSignal() { return firstSignal; }
