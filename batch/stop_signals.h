// stop_signals.h -- SIGINT and SIGTERM: the first asks the batch to stop after the current pair, a second ends it at once.
#ifndef PAIRREG_BATCH_STOP_SIGNALS_H
#define PAIRREG_BATCH_STOP_SIGNALS_H

// Installs the handlers. The first is acknowledged on standard error when
// that is a terminal; a second ends the process at once by that signal's
// default action. Only a temporary file can be left, and the next run
// removes it.
void InstallStopSignals();

// The first stop signal received, or 0.
int StopSignal();

#endif  // PAIRREG_BATCH_STOP_SIGNALS_H
