// command_line.h -- a tool's command line read without ending the process: options to run with, the help, or one line of failure.
#ifndef PAIRREG_PAIRALIGN_COMMAND_LINE_H
#define PAIRREG_PAIRALIGN_COMMAND_LINE_H

#include <cstdio>
#include <string>

// What an option reader throws, so that the caller decides who prints and
// whether the process ends.
struct HelpAsked {};
struct BadArguments {
  std::string what;
};

[[noreturn]] inline void ThrowBadArguments(const std::string &what) { throw BadArguments{what}; }

// Runs `parse` (which throws the above) into `options`: -1 to run, 0 after
// --help, 1 for a bad command line. When `speak`, prints the help (`usage`,
// a format taking the program's name, then `note`) or
// "<program>: <what>" on standard error.
template <typename Options, typename Parse>
int ReadCommandLine(const char *program, bool speak, const char *usage, const std::string &note,
                    Parse parse, Options *options) {
  try {
    *options = parse();
    return -1;
  } catch (const HelpAsked &) {
    if (speak) {
      std::printf(usage, program);
      std::fputs(note.c_str(), stdout);
    }
    return 0;
  } catch (const BadArguments &bad) {
    if (speak) std::fprintf(stderr, "%s: %s\n", program, bad.what.c_str());
    return 1;
  }
}

#endif  // PAIRREG_PAIRALIGN_COMMAND_LINE_H
