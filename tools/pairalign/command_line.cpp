// command_line.cpp -- the shared command-line conventions, and the one place the project's version is read.
#include "command_line.h"

#include <cstdio>
#include <cstring>

// Sorts a command line into options, names and requests to stop. ReadWords passes each word to one
// of the caller's two callbacks; the option callback can use OptionValue to fetch a value and move
// the shared index past it, and ReadNames is the same walk with the names collected. Help, version
// and usage errors leave as exceptions, so nothing here ends the process.
const char kCommonHelp[] =
    "--version prints the program's name and version. Every argument after --\n"
    "is a name, even one that starts with -. Progress and messages go to standard\n"
    "error, results to standard output. A command line that cannot be used exits\n"
    "with status 2, a failure on the inputs with 1.\n";

void ThrowBadArguments(const std::string &what) { throw BadArguments{what}; }

void PrintVersion(const char *program) { std::printf("%s %s\n", program, PAIRREG_VERSION); }

void PrintUsageError(const char *program, const std::string &what) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, what.c_str(),
               program);
}

std::string WithProgramName(const char *format, const char *program) {
  std::string text = format;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, program);
  return text;
}

const char *OptionValue(const char *name, int argc, char **argv, int *i) {
  const std::size_t length = std::strlen(name);
  const char *arg = argv[*i];
  if (std::strncmp(arg, name, length) != 0) return nullptr;
  if (arg[length] == '=') return arg + length + 1;
  // The prefix matched but the word goes on, as "--scaled" does for "--scale", so it is a
  // different option.
  if (arg[length] != '\0') return nullptr;
  if (*i + 1 == argc) ThrowBadArguments(std::string(name) + " needs a value");
  // Takes the next word even if it starts with '-', and leaves *i on it for the loop in ReadWords
  // to step off.
  return argv[++*i];
}

void ReadWords(int argc, char **argv, const std::function<bool(int *)> &takeOption,
               const std::function<void(const char *)> &takeName) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    // Once "--" has been seen, this branch takes every word, a second "--" included.
    if (!options || arg[0] != '-' || arg[1] == '\0') {
      takeName(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      options = false;
    } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      throw HelpAsked{};
    } else if (std::strcmp(arg, "--version") == 0) {
      throw VersionAsked{};
    } else if (!takeOption(&i)) {
      ThrowBadArguments(std::string("unknown option ") + arg);
    }
  }
}

std::vector<const char *> ReadNames(int argc, char **argv,
                                    const std::function<bool(int *)> &takeOption) {
  std::vector<const char *> names;
  ReadWords(argc, argv, takeOption, [&](const char *name) { names.push_back(name); });
  return names;
}
