// wall_clock.cpp -- reads the wall clock and formats timestamps with microseconds.
#include "wall_clock.h"

#include <sys/time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
char timestamp[128];
}

int ReadWallClock(double *seconds) {
  struct timeval now;
  if (gettimeofday(&now, nullptr) != 0) return 0;
  *seconds = now.tv_sec + now.tv_usec * 0.000001;
  return 1;
}

double WallClockOrExit() {
  double seconds;
  if (!ReadWallClock(&seconds)) {
    std::fputs("gettimeofday() failed.\n", stderr);
    std::exit(1);
  }
  return seconds;
}

char *GetTimestamp(double t) {
  const std::uint32_t seconds = static_cast<std::uint32_t>(static_cast<long long>(std::floor(t)));
  // Through a double, so it may come out one below the clock's own count.
  const int microseconds = static_cast<int>(std::floor((t - seconds) * 1000000.0));
  const time_t calendarSeconds = seconds;
  struct tm local;
  localtime_r(&calendarSeconds, &local);
  const std::size_t length = std::strftime(timestamp, 127, "%y%m%d %H:%M:%S", &local);
  std::snprintf(timestamp + length, sizeof timestamp - length, ".%.6d", microseconds);
  return timestamp;
}
