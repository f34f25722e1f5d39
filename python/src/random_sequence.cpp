// random_sequence.cpp -- one turn at a time at the process-wide drand48 sequence.
#include "bindings.h"

std::mutex &RandomSequence() {
  static std::mutex sequence;
  return sequence;
}
