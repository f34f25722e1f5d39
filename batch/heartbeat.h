// heartbeat.h -- how often a busy worker rank says it is alive, and how long rank 0 waits before taking a silent one for dead.
#ifndef PAIRREG_BATCH_HEARTBEAT_H
#define PAIRREG_BATCH_HEARTBEAT_H

#include <string>

// Plain MPI says nothing when a rank dies, and a launcher that keeps the job
// alive would leave rank 0 waiting for the lost pair for ever.
struct Heartbeat {
  double interval = 5;  // seconds between a worker's reports
  double limit = 60;    // seconds of silence that make a worker dead
};

constexpr const char *kHeartbeatVariable = "PAIRREG_MPI_HEARTBEAT";
constexpr const char *kSilenceVariable = "PAIRREG_MPI_SILENCE";

// Takes the two times from those environment variables where set. False,
// with the reason, for a value that is not a positive number of seconds or
// a limit that does not leave room for two reports.
bool HeartbeatFromEnvironment(Heartbeat *heartbeat, std::string *error);

#endif  // PAIRREG_BATCH_HEARTBEAT_H
