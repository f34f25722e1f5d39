// stack_binding.cpp -- pairreg_stack's run, in this process.
#include "bindings.h"
#include "gray_arrays.h"
#include "interrupts.h"
#include "stack_api.h"

namespace {

// Runs the stack of the list `listPath` into `outdir` as pairreg_stack
// would with these options; raises ValueError with its one line. Returns
// "" when the stack holds together, else the line saying where it splits:
// it is solved and written all the same. A signal whose handler raises
// (Ctrl-C) ends the run before the next pair, and its exception is raised.
std::string RunStackIn(const std::string &listPath, const std::string &outdir, int neighbours,
                int scale, int threads, double rangeLow, double rangeHigh) {
  StackOptions options;
  options.list = listPath;
  options.outdir = outdir;
  options.neighbours = neighbours;
  options.engine.scale = scale;
  options.engine.threads = threads;
  options.engine.range = RangeOf(rangeLow, rangeHigh);
  Interrupts interrupts;
  options.shouldStop = interrupts.Question();
  std::string error;
  int status;
  {
    nb::gil_scoped_release released;
    const std::lock_guard<std::mutex> turn(RandomSequence());
    status = RunStack(options, false, &error);
  }
  interrupts.RaiseIfRaised();
  if (status == kStackSplitStatus) return error;
  if (status != 0) RaiseValue(error.empty() ? "the stack run failed" : error);
  return "";
}

}  // namespace

void BindStack(nb::module_ &m) { m.def("run_stack", &RunStackIn); }
