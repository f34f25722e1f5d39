// progress_output.cpp -- the progress style standard error allows.
#include "progress_output.h"

#include <unistd.h>

ProgressOutput StandardErrorProgress() {
  return isatty(STDERR_FILENO) != 0 ? ProgressOutput::kUpdating : ProgressOutput::kLines;
}
