// stack_binding.cpp -- pairreg_stack's run, in this process.
#include "bindings.h"

void BindStack(nb::module_ &) {}
