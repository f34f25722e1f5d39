// failure_reason.cpp -- one line of reason from a library's message or from an exception.
#include "failure_reason.h"

#include <exception>
#include <new>

std::string OneLine(const char *message) {
  std::string line = message;
  for (char &c : line)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string CurrentFailureReason() {
  try {
    throw;
  } catch (const std::bad_alloc &) {
    return "out of memory";
  } catch (const std::exception &failure) {
    return OneLine(failure.what());
  } catch (...) {
    return "an unknown failure";
  }
}
