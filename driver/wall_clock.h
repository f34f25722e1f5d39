// wall_clock.h -- the driver's clock readings and their timestamp text.
#ifndef PAIRREG_DRIVER_WALL_CLOCK_H
#define PAIRREG_DRIVER_WALL_CLOCK_H

// Stores the wall clock in `seconds` (seconds since the epoch, with the
// microseconds as a fraction) and returns 1, or returns 0 when
// gettimeofday fails.
int ReadWallClock(double *seconds);

// The wall clock; when it cannot be read, writes "gettimeofday() failed."
// to standard error and ends the process with status 1.
double WallClockOrExit();

// Formats `t` (seconds since the epoch) as local time "yymmdd HH:MM:SS"
// followed by a point and six digits of microseconds. Returns a static
// buffer of 128 characters that the next call overwrites.
char *GetTimestamp(double t);

#endif  // PAIRREG_DRIVER_WALL_CLOCK_H
