// stop_signals.h -- SIGINT and SIGTERM: the first asks the batch to stop after the current pair, a second ends it at once; SIGXFSZ ignored.
#ifndef PAIRREG_BATCH_STOP_SIGNALS_H
#define PAIRREG_BATCH_STOP_SIGNALS_H

// Installs the handlers. The first is acknowledged on standard error when
// that is a terminal; a second ends the process at once by that signal's
// default action. Only a temporary file can be left, and the next run
// removes it. Ignores SIGXFSZ too (IgnoreFileSizeSignal).
void InstallStopSignals();

// A write beyond the file size limit (ulimit -f) then fails with EFBIG and
// is reported like a full disk, in the program's one line, instead of
// ending the process by SIGXFSZ halfway through a file. For every program
// that writes files, whether or not it installs the stop signals.
void IgnoreFileSizeSignal();

// The first stop signal received, or 0.
int StopSignal();

#endif  // PAIRREG_BATCH_STOP_SIGNALS_H
