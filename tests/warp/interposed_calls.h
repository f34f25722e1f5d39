// interposed_calls.h -- records the file system calls that make a write durable, to see their order.
#ifndef PAIRREG_TESTS_WARP_INTERPOSED_CALLS_H
#define PAIRREG_TESTS_WARP_INTERPOSED_CALLS_H

#include <string>
#include <vector>

namespace pairreg_test {

// Between the two, every rename ("rename <to>") and every fsync ("fsync
// folder <path>" or "fsync file <path>") the process makes is recorded.
void StartRecordingCalls();
std::vector<std::string> StopRecordingCalls();

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_WARP_INTERPOSED_CALLS_H
