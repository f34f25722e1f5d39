// free_counter.h -- records the pointers handed to free while recording is on.
#ifndef PAIRREG_TESTS_FREE_COUNTER_H
#define PAIRREG_TESTS_FREE_COUNTER_H

#include <vector>

namespace free_counter {

// Starts recording; earlier records are dropped.
void Start();
// Stops recording and returns the pointers freed meanwhile, in order.
std::vector<void *> Stop();

}  // namespace free_counter

#endif  // PAIRREG_TESTS_FREE_COUNTER_H
