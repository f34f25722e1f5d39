// current_time.cpp -- GetCurrentTime: the wall clock in seconds, to the microsecond.
#include <pairreg/meshalign.h>

#include <sys/time.h>

extern "C" double GetCurrentTime(void) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1000000.0;
}
