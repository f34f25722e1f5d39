// heartbeat.cpp -- reads the heartbeat times from the environment.
#include "heartbeat.h"

#include <cmath>
#include <cstdlib>

namespace {

// An unset variable is a success that leaves *seconds as it was, so the caller's default stands.
bool ReadSeconds(const char *variable, double *seconds, std::string *error) {
  const char *text = std::getenv(variable);
  if (text == nullptr) return true;
  char *end = nullptr;
  const double value = std::strtod(text, &end);
  // The first two tests refuse an empty value and trailing text such as "5s"; strtod accepts "inf"
  // and "nan", so isfinite is needed too.
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0) {
    *error = std::string(variable) + "=" + text + " is not a positive number of seconds";
    return false;
  }
  *seconds = value;
  return true;
}

}  // namespace

bool HeartbeatFromEnvironment(Heartbeat *heartbeat, std::string *error) {
  if (!ReadSeconds(kHeartbeatVariable, &heartbeat->interval, error) ||
      !ReadSeconds(kSilenceVariable, &heartbeat->limit, error))
    return false;
  // Setting one variable alone is judged against the other's default: an interval of 40 fails with
  // the limit of 60, since 60 < 80.
  if (heartbeat->limit >= 2 * heartbeat->interval) return true;
  *error = std::string(kSilenceVariable) + " must be at least twice " + kHeartbeatVariable;
  return false;
}
