// progress_output.h -- where a run's progress goes: nowhere (a caller in another program), a line per step, or one line redrawn on a terminal.
#ifndef PAIRREG_BATCH_PROGRESS_OUTPUT_H
#define PAIRREG_BATCH_PROGRESS_OUTPUT_H

enum class ProgressOutput { kNone, kLines, kUpdating };

// What a program that prints its progress uses: one updating line when
// standard error is a terminal, else a line per step. Progress goes to
// standard error, as every message does, so that standard output holds
// only results.
ProgressOutput StandardErrorProgress();

#endif  // PAIRREG_BATCH_PROGRESS_OUTPUT_H
