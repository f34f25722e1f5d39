// interrupts.h -- Python's signal handlers run while a long call works with the GIL released, so that Ctrl-C ends it.
#ifndef PAIRREG_PYTHON_INTERRUPTS_H
#define PAIRREG_PYTHON_INTERRUPTS_H

#include <functional>

// One per call, on the calling thread.
class Interrupts {
 public:
  // For the call's loops, asked with the GIL released: takes the GIL for a
  // moment and runs Python's pending signal handlers; true from the first
  // time one raised (KeyboardInterrupt, or what a handler of the caller's
  // raised), whose exception stays pending on this thread.
  std::function<bool()> Question();
  // With the GIL held, once the call has returned: raises that exception.
  void RaiseIfRaised() const;

 private:
  bool raised_ = false;
};

#endif  // PAIRREG_PYTHON_INTERRUPTS_H
