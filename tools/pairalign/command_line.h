// command_line.h -- the conventions every tool's command line follows: --help, --version, `--`, option values, and the two lines and status of a usage error.
#ifndef PAIRREG_PAIRALIGN_COMMAND_LINE_H
#define PAIRREG_PAIRALIGN_COMMAND_LINE_H

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// What an option reader throws, so that the caller decides who prints and
// whether the process ends.
struct HelpAsked {};
struct VersionAsked {};
struct BadArguments {
  std::string what;
};

// The exit status of a command line that cannot be used; a failure on the
// inputs themselves ends with 1, so that scripts can tell the two apart.
constexpr int kUsageErrorStatus = 2;

[[noreturn]] void ThrowBadArguments(const std::string &what);

// "<program> <version>" on standard output.
void PrintVersion(const char *program);

// "<program>: <what>", then where to find the help, on standard error.
void PrintUsageError(const char *program, const std::string &what);

// `format` with its one %s replaced by the program's name.
std::string WithProgramName(const char *format, const char *program);

// The value of option `name` at argv[*i], given as "--name value" or
// "--name=value" (stepping *i past the value); null when argv[*i] is not
// that option. A missing value throws BadArguments.
const char *OptionValue(const char *name, int argc, char **argv, int *i);

// Walks argv[1..] in order. --help (-h) and --version throw; `takeOption`
// takes argv[*i] (stepping *i past its values) when it is one of the
// program's options and returns true; any other word that starts with '-',
// but "-" alone, is an unknown option. Every other word, and every word
// after "--", goes to `takeName`.
void ReadWords(int argc, char **argv, const std::function<bool(int *)> &takeOption,
               const std::function<void(const char *)> &takeName);

// The same, the names handed back in order.
std::vector<const char *> ReadNames(int argc, char **argv,
                                    const std::function<bool(int *)> &takeOption);

// What every program's help ends with: the conventions its command line
// shares with the others.
extern const char kCommonHelp[];

// Runs `parse` (which throws the above) into `options`: -1 to run, 0 after
// --help or --version, kUsageErrorStatus for a bad command line. Only when
// `speak` does it print the help (then kCommonHelp), the version or the
// usage error.
template <typename Options, typename Parse>
int ReadCommandLine(const char *program, bool speak, const std::string &help, Parse parse,
                    Options *options) {
  try {
    *options = parse();
    return -1;
  } catch (const HelpAsked &) {
    if (speak) {
      std::fputs(help.c_str(), stdout);
      std::fputs(kCommonHelp, stdout);
    }
    return 0;
  } catch (const VersionAsked &) {
    if (speak) PrintVersion(program);
    return 0;
  } catch (const BadArguments &bad) {
    if (speak) PrintUsageError(program, bad.what);
    return kUsageErrorStatus;
  }
}

// The same for a program that reads its command line alone: ends the
// process unless there is something to run.
template <typename Parse>
auto ParseCommandLineOrExit(const char *program, const std::string &help, Parse parse)
    -> decltype(parse()) {
  decltype(parse()) options{};
  const int status = ReadCommandLine(program, true, help, parse, &options);
  if (status >= 0) std::exit(status);
  return options;
}

#endif  // PAIRREG_PAIRALIGN_COMMAND_LINE_H
