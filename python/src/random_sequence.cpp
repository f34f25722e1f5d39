// random_sequence.cpp -- one turn at a time at the process-wide drand48 sequence, refused to the callbacks of the run that holds it.
#include <stdexcept>

#include "bindings.h"

namespace {

thread_local int callbacksOfTheRun = 0;

std::mutex &Sequence() {
  static std::mutex sequence;
  return sequence;
}

}  // namespace

InsideSequenceRun::InsideSequenceRun() { ++callbacksOfTheRun; }
InsideSequenceRun::~InsideSequenceRun() { --callbacksOfTheRun; }

std::unique_lock<std::mutex> TakeRandomSequence() {
  if (callbacksOfTheRun > 0)
    throw std::runtime_error(
        "pairreg cannot register from inside align_stack's section reader or progress "
        "callback: the stack run in progress holds the registrations' turn");
  return std::unique_lock<std::mutex>(Sequence());
}
