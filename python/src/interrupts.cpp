// interrupts.cpp -- a pending signal's handler run from inside a call, its exception raised after it.
#include "interrupts.h"

#include <Python.h>

#include "bindings.h"

std::function<bool()> Interrupts::Question() {
  return [this] {
    if (raised_) return true;
    // Handlers run on the main thread only; elsewhere this never raises.
    const nb::gil_scoped_acquire held;
    raised_ = PyErr_CheckSignals() != 0;
    return raised_;
  };
}

void Interrupts::RaiseIfRaised() const {
  if (raised_) throw nb::python_error();
}
