// progress_output.cpp -- the progress style standard output allows.
#include "progress_output.h"

#include <unistd.h>

ProgressOutput StandardOutputProgress() {
  return isatty(STDOUT_FILENO) != 0 ? ProgressOutput::kUpdating : ProgressOutput::kLines;
}
