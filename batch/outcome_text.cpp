// outcome_text.cpp -- writes and reads the outcome line; doubles go as hexadecimal floats so nothing is rounded.
#include "outcome_text.h"

#include <cstdio>
#include <cstdlib>

// Packs an outcome into one line and parses it back field by field, in the same fixed order. The
// reason goes last because it is free text that may hold spaces.
std::string OutcomeToText(int index, const PairOutcome &outcome) {
  char numbers[256];
  std::snprintf(numbers, sizeof numbers, "%d %d %d %a %a %a ", index,
                static_cast<int>(outcome.status), outcome.writeFailed ? 1 : 0,
                outcome.correlation, outcome.displacement, outcome.seconds);
  return numbers + outcome.reason;
}

bool OutcomeFromText(const std::string &text, int *index, PairOutcome *outcome) {
  const char *at = text.c_str();
  char *end = nullptr;
  const long parsedIndex = std::strtol(at, &end, 10);
  if (end == at) return false;
  at = end;
  const long status = std::strtol(at, &end, 10);
  // A status outside the enumerators is refused before the cast below.
  if (end == at || status < 0 || status > static_cast<long>(PairStatus::kFailed)) return false;
  at = end;
  const long writeFailed = std::strtol(at, &end, 10);
  if (end == at || (writeFailed != 0 && writeFailed != 1)) return false;
  double numbers[3];
  for (double &number : numbers) {
    at = end;
    number = std::strtod(at, &end);
    if (end == at) return false;
  }
  // One space ends the numbers. With an empty reason the text stops right after it, so end + 1 is
  // the terminator and the reason reads back empty.
  if (*end != ' ') return false;
  *index = static_cast<int>(parsedIndex);
  outcome->status = static_cast<PairStatus>(status);
  outcome->writeFailed = writeFailed == 1;
  outcome->correlation = numbers[0];
  outcome->displacement = numbers[1];
  outcome->seconds = numbers[2];
  outcome->reason = end + 1;
  return true;
}
