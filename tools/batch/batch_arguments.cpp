// batch_arguments.cpp -- parses the batch programs' command line, with pairalign's defaults for the shared options.
#include "batch_arguments.h"

#include <cstring>
#include <vector>

#include "command_line.h"
#include "engine_options.h"

namespace {

// Help text shared by both entry points below; WithProgramName puts the program's name in place of
// the %s. Nothing ties it to the parsing code, so an option added or changed there has to be
// edited here as well.
const char kUsage[] =
    "Usage: %s LIST OUTDIR\n"
    "Registers every pair of LIST once and writes each map to OUTDIR/<image>.map\n"
    "(<image>: the image's name without folder and extension). LIST is the pairs.lst\n"
    "of pairreg_host: triples image, reference, initial map name; images found by name\n"
    "or basename and initial maps in cmaps/<name>.map, both relative to LIST's folder.\n"
    "Images may have any size and format pairalign reads. An image's mask, when it\n"
    "has one, is masks/<image>.pbm (.pbm.gz, .png, .tif, .tiff or .pgm) in the\n"
    "image's folder (black or 0: unusable); the exact search ignores masks.\n"
    "A run keeps a pair's map when it is the pair's finished map (its names, the\n"
    "search's level and node count, numbers only, nothing after the nodes) and the\n"
    "earlier summary says the same search made it; any other map is made again\n"
    "(\"redone: why\"). A pair that cannot be registered is recorded and the batch\n"
    "goes on; a map that cannot be written (a full disk) stops it. A map or summary\n"
    "that would land on an input is refused. OUTDIR/summary.tsv holds one line per\n"
    "pair: image, reference, status, search, correlation, RMS node displacement\n"
    "from the initial map (pixels), seconds, reason; the rows of pairs not in LIST\n"
    "stay, after LIST's. One run at a time per OUTDIR (OUTDIR/.pairreg.lock).\n"
    "Exit status 0 only when every pair has its map, 2 on a command line it cannot\n"
    "use; SIGINT or SIGTERM stops after\n"
    "the current pair (128 + the signal), a second one at once, by that signal;\n"
    "the next run resumes.\n"
    "Options:\n"
    "  --force                 register the pairs whose map exists again.\n"
    "  --search refined|exact  as pairalign (default refined).\n"
    "  --engine host|device    as pairalign (default host; device means the exact search).\n"
    "  --threads N             host threads per pair (default: one per core); the maps\n"
    "                          do not depend on it.\n"
    "  --scale S               as pairalign: register at 1/2^S, write full-resolution maps.\n"
    "  --range LO HI           as pairalign: the 16-bit values that become 0 and 255.\n";

// The options and the two names; throws what ReadCommandLine catches.
BatchOptions ParseOrThrow(int argc, char **argv) {
  BatchOptions options;
  // ReadNames offers the arguments to this callback and returns those that are names. The callback
  // answers true for an option it has taken. It passes the index on as a pointer, so that an
  // option with values, such as --range LO HI, can move it past them.
  const std::vector<const char *> names = ReadNames(argc, argv, [&](int *i) {
    // Only --force belongs to the batch programs. Everything else goes to the parser of the engine
    // options, which keeps their spelling and meaning the same as pairalign's.
    if (std::strcmp(argv[*i], "--force") != 0) return ParseEngineOption(argc, argv, i, &options.engine);
    options.force = true;
    return true;
  });
  // Exactly two names are accepted, so a forgotten OUTDIR is reported as "got 1 arguments" and a
  // stray third name is not silently dropped.
  if (names.size() != 2)
    ThrowBadArguments("expected LIST OUTDIR, got " + std::to_string(names.size()) + " arguments");
  options.list = names[0];
  options.outdir = names[1];
  // Runs after the whole command line has been read, so it sees the final combination of engine
  // options, whatever order they were given in.
  SettleEngineOptions(&options.engine);
  return options;
}

}  // namespace

// Hands the parsing to ReadCommandLine as a callback, so that what ParseOrThrow throws becomes a
// status here and does not reach the caller. The usage note is added after the program's name has
// been filled in.
int ReadBatchArguments(const char *program, int argc, char **argv, bool speak,
                       const std::string &usageNote, BatchOptions *options) {
  return ReadCommandLine(program, speak, WithProgramName(kUsage, program) + usageNote,
                         [&] { return ParseOrThrow(argc, argv); }, options);
}

// Uses the same parser and help text, but without a note and without a status to check: when this
// returns, the options are ready to run with. A program that must shut something down before it
// exits needs ReadBatchArguments instead.
BatchOptions ParseBatchArguments(const char *program, int argc, char **argv) {
  return ParseCommandLineOrExit(program, WithProgramName(kUsage, program),
                                [&] { return ParseOrThrow(argc, argv); });
}
