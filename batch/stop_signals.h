// stop_signals.h -- SIGINT and SIGTERM: the first asks the batch to stop after the current pair, a second ends it at once.
#ifndef PAIRREG_BATCH_STOP_SIGNALS_H
#define PAIRREG_BATCH_STOP_SIGNALS_H

// Installs the handlers. A second signal exits at once with 128 + its
// number; only a temporary file can be left, and the next run removes it.
void InstallStopSignals();

// The first stop signal received, or 0.
int StopSignal();

#endif  // PAIRREG_BATCH_STOP_SIGNALS_H
