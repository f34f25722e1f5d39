// engine_options.cpp -- parses the search, engine and thread options shared by pairalign and the batch programs.
#include "engine_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the shared options one argument at a time into EngineOptions. ParseEngineOption tries each
// name through OptionValue, which moves the caller's index onto the value, and then converts the
// text; an unknown word returns false and stays with the caller. SettleEngineOptions must run
// after the last argument because it judges a combination. The fail callback must not return,
// since the readers would carry on with the value they had just refused.
bool Choice(const char *value, const char *yes, const char *no, const char *option,
            OptionFailure fail) {
  if (std::strcmp(value, yes) == 0) return true;
  if (std::strcmp(value, no) != 0)
    fail(std::string("unknown ") + option + " " + value + " (" + yes + " or " + no + ")");
  return false;
}

// strtol stops at the first character it cannot use, so "8x" is caught by the test on end. A
// number too big for long is clamped to its limit and then fails the range test.
int Threads(const char *value, OptionFailure fail) {
  char *end = nullptr;
  const long threads = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || threads < 1 || threads > 1024)
    fail(std::string("--threads takes a number from 1 to 1024, not ") + value);
  return static_cast<int>(threads);
}

// Zero is valid here, so only end == value tells a real 0 from text without digits, for which
// strtol also returns 0.
int Scale(const char *value, OptionFailure fail) {
  char *end = nullptr;
  const long scale = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || scale < 0 || scale > 10)
    fail(std::string("--scale takes a number from 0 to 10, not ") + value);
  return static_cast<int>(scale);
}

// strtod accepts "inf" and "nan", and isfinite turns them away.
double GrayValue(const char *value, OptionFailure fail) {
  char *end = nullptr;
  const double gray = std::strtod(value, &end);
  if (end == value || *end != '\0' || !std::isfinite(gray))
    fail(std::string("--range takes two numbers, LO and HI, not ") + value);
  return gray;
}

// --range LO HI: the second value is the next argument.
pairreg::GrayRange Range(const char *low, int argc, char **argv, int *i, OptionFailure fail) {
  // OptionValue has left the index on LO for both "--range LO HI" and "--range=LO HI", so HI is
  // the next argument either way.
  if (*i + 1 == argc) fail("--range needs two values, LO and HI (see --help)");
  pairreg::GrayRange range;
  range.given = true;
  range.low = GrayValue(low, fail);
  range.high = GrayValue(argv[++*i], fail);
  if (!(range.low < range.high)) fail("--range needs LO below HI");
  return range;
}

}  // namespace

const char *OptionValue(const char *name, int argc, char **argv, int *i, OptionFailure fail) {
  const std::size_t length = std::strlen(name);
  const char *arg = argv[*i];
  // A matching prefix is not enough: "--scaled" begins with "--scale", so the next character must
  // be '=' or the end of the word.
  if (std::strncmp(arg, name, length) != 0) return nullptr;
  if (arg[length] == '=') return arg + length + 1;
  if (arg[length] != '\0') return nullptr;
  if (*i + 1 == argc) fail(std::string(name) + " needs a value (see --help)");
  return argv[++*i];
}

bool ParseEngineOption(int argc, char **argv, int *i, EngineOptions *options,
                       OptionFailure fail) {
  // A name that does not match leaves the index alone, so the names can be tried in turn.
  const char *value;
  if ((value = OptionValue("--search", argc, argv, i, fail)) != nullptr) {
    options->refined = Choice(value, "refined", "exact", "search", fail);
    // Remembers that the user chose, so SettleEngineOptions can tell a request from a default.
    options->searchGiven = true;
  } else if ((value = OptionValue("--engine", argc, argv, i, fail)) != nullptr) {
    options->device = Choice(value, "device", "host", "engine", fail);
  } else if ((value = OptionValue("--threads", argc, argv, i, fail)) != nullptr) {
    options->threads = Threads(value, fail);
  } else if ((value = OptionValue("--scale", argc, argv, i, fail)) != nullptr) {
    options->scale = Scale(value, fail);
  } else if ((value = OptionValue("--range", argc, argv, i, fail)) != nullptr) {
    options->range = Range(value, argc, argv, i, fail);
  } else {
    return false;
  }
  return true;
}

void SettleEngineOptions(EngineOptions *options, OptionFailure fail) {
  // This must precede the conflict test: a bare --engine device drops to exact here, while adding
  // --search refined keeps refined set and fails below.
  if (options->device && !options->searchGiven) options->refined = false;
  if (options->device && options->refined)
    fail("the refined search runs on the host; use --search exact with --engine device");
}
