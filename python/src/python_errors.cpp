// python_errors.cpp -- the libraries' one-line messages raised as Python exceptions.
#include <Python.h>

#include "bindings.h"

void RaiseValue(const std::string &problem) { throw nb::value_error(problem.c_str()); }

void RaiseOs(const std::string &problem) {
  PyErr_SetString(PyExc_OSError, problem.c_str());
  throw nb::python_error();
}

void RequireValue(const std::string &problem) {
  if (!problem.empty()) RaiseValue(problem);
}
