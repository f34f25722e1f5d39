// engine_options.cpp -- parses the search, engine and thread options shared by pairalign and the batch programs.
#include "engine_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "command_line.h"

namespace {

// Reads the shared options one at a time and settles how they combine once the line is complete.
// ParseEngineOption asks OptionValue about each option in turn; a match goes through a helper that
// throws BadArguments on an unusable value, so a field is set only from a checked one. A repeated
// option overwrites the earlier value. SettleEngineOptions must run after the last word.
bool Choice(const char *value, const char *yes, const char *no, const char *option) {
  if (std::strcmp(value, yes) == 0) return true;
  if (std::strcmp(value, no) != 0)
    ThrowBadArguments(std::string("unknown ") + option + " " + value + " (" + yes + " or " + no + ")");
  return false;
}

int Threads(const char *value) {
  char *end = nullptr;
  const long threads = std::strtol(value, &end, 10);
  // Without digits, end stays at value; with trailing text, as in "8x", it stops short of the
  // terminator. A number too big for long comes back as the nearest limit and fails the range
  // test.
  if (end == value || *end != '\0' || threads < 1 || threads > 1024)
    ThrowBadArguments(std::string("--threads takes a number from 1 to 1024, not ") + value);
  return static_cast<int>(threads);
}

int Scale(const char *value) {
  char *end = nullptr;
  const long scale = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || scale < 0 || scale > 10)
    ThrowBadArguments(std::string("--scale takes a number from 0 to 10, not ") + value);
  return static_cast<int>(scale);
}

double GrayValue(const char *value) {
  char *end = nullptr;
  const double gray = std::strtod(value, &end);
  // strtod also accepts "inf" and "nan" and turns "1e999" into infinity, so finiteness is tested
  // too.
  if (end == value || *end != '\0' || !std::isfinite(gray))
    ThrowBadArguments(std::string("--range takes two numbers, LO and HI, not ") + value);
  return gray;
}

// --range LO HI: the second value is the next argument.
pairreg::GrayRange Range(const char *low, int argc, char **argv, int *i) {
  // *i is on the word that held LO, for "--range LO HI" and "--range=LO HI" alike, so HI is the
  // next word.
  if (*i + 1 == argc) ThrowBadArguments("--range needs two values, LO and HI");
  pairreg::GrayRange range;
  range.given = true;
  range.low = GrayValue(low);
  range.high = GrayValue(argv[++*i]);
  if (!(range.low < range.high)) ThrowBadArguments("--range needs LO below HI");
  return range;
}

}  // namespace

bool ParseEngineOption(int argc, char **argv, int *i, EngineOptions *options) {
  const char *value;
  if ((value = OptionValue("--search", argc, argv, i)) != nullptr) {
    options->refined = Choice(value, "refined", "exact", "search");
    options->searchGiven = true;
  } else if ((value = OptionValue("--engine", argc, argv, i)) != nullptr) {
    options->device = Choice(value, "device", "host", "engine");
  } else if ((value = OptionValue("--threads", argc, argv, i)) != nullptr) {
    options->threads = Threads(value);
  } else if ((value = OptionValue("--scale", argc, argv, i)) != nullptr) {
    options->scale = Scale(value);
  } else if ((value = OptionValue("--range", argc, argv, i)) != nullptr) {
    options->range = Range(value, argc, argv, i);
  } else {
    return false;
  }
  return true;
}

void SettleEngineOptions(EngineOptions *options) {
  // With --search refined also given, refined stays set and the next test throws, whichever option
  // came first.
  if (options->device && !options->searchGiven) options->refined = false;
  if (options->device && options->refined)
    ThrowBadArguments("the refined search runs on the host; use --search exact with --engine device");
}
