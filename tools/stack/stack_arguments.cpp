// stack_arguments.cpp -- parses pairreg_stack's command line, with pairalign's defaults for the shared options.
#include "stack_arguments.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "command_line.h"
#include "engine_options.h"
#include "volume_zarr.h"

namespace {

// Reads the command line shared by pairreg_stack and its MPI form into a StackOptions.
// ReadStackArguments passes the help text and ParseOrThrow to the common reader; ParseOrThrow
// offers each argument to --force, then to the stack's own options, then to the shared engine
// options. The small converters below turn one text into one value and throw on anything else, so
// a bad value never reaches the options. Rules that involve several options are checked after the
// scan, which keeps them independent of the order on the command line.
constexpr int kMostNeighbours = 8;
// The largest shrink is 1/2^5, or 1/32 of the resolution. This limit and the one above are also
// spelled out in the help text (0 to 5, 1 to 8), so a change has to be made in both places.
constexpr int kMostRenderScale = 5;

// The %s in the first line is filled by WithProgramName, which lets both programs share the text
// under their own names.
const char kUsage[] =
    "Usage: %s SECTIONS OUTDIR [options]\n"
    "Aligns a series of serial sections into one stack frame.\n"
    "SECTIONS lists the section images in z order, one a line, relative to its\n"
    "folder: an image name and optionally its mask's (black or 0: unusable). Blank\n"
    "lines and everything after a # are ignored; the word `missing` alone is a lost\n"
    "section, which keeps its z place. Images may have any size and format pairalign\n"
    "reads, and their sizes may differ.\n"
    "The stages, each resumable (run the same command again after a stop or a kill):\n"
    "  1. pre-alignment: each section is placed rigidly against the nearest earlier\n"
    "     one it matches: phase correlation at low resolution proposes placements\n"
    "     (shifts up to a quarter of the size, turns up to 30 degrees), plain\n"
    "     correlation chooses among them and the section left where its neighbour\n"
    "     lies, and a placement is kept only when it correlates far better than\n"
    "     placements that cannot be right; OUTDIR/coarse.tsv.\n"
    "  2. neighbour pairs: every section is registered to the next k (and across a\n"
    "     longer gap of lost sections to the next one there is) with pairalign's\n"
    "     search, from its pre-alignment, as pairreg_batch would: maps in\n"
    "     OUTDIR/pairs/<a>--<b>.map, OUTDIR/pairs/summary.tsv.\n"
    "  3. global solve: each section placed rigidly by its registered pairs, then\n"
    "     all meshes relaxed together against every usable pair, with a robust loss\n"
    "     whose scales the stack's own residuals set, and no section held fixed. A\n"
    "     pair that failed, correlates below 0.25 (or half the stack's median), or\n"
    "     that the solve refutes is left out and named, unless it alone holds the\n"
    "     stack together there.\n"
    "  4. outputs: OUTDIR/maps/<section>.map, one per section (nodes over its image,\n"
    "     values where they lie in the stack frame, as pairalign's maps), and\n"
    "     OUTDIR/stack.tsv: the frame's size (\"# frame W H\"), how deeper sections\n"
    "     became 8 bits (\"# gray LO HI stack\", \"LO HI range\", \"section\", or\n"
    "     \"as read\" for 8-bit sections), then per section its\n"
    "     z, status (solved, unmatched: placed by its pre-alignment alone, missing),\n"
    "     neighbours used, residual RMS, p95 and largest (pixels), mean displacement\n"
    "     from its rigid placement by its pairs (where the solve starts: how much it\n"
    "     bends), what was left out, then against the previous\n"
    "     present section: ncc_before and ncc_after (their correlation in the frame,\n"
    "     pre-aligned and solved), pair_rms_px and suspect (a section or a link\n"
    "     whose figures stand out from the stack's own); OUTDIR/stack.png plots them,\n"
    "     and OUTDIR/stack_reslice.png shows XZ and YZ reslices through the middle of\n"
    "     the volume before and after the solve.\n"
    "Every file is written whole or not at all. Exit status 0 when the stack is\n"
    "solved and written (sections left out are in the report), 3 when it is but\n"
    "falls apart (no usable pair links some of its pieces: the last line and\n"
    "stack.tsv say where; each piece is solved on its own), 1 on a failure\n"
    "(no section solved among them: the report says why), 2 on a command line\n"
    "it cannot use, 128 + the signal when SIGINT or SIGTERM stopped it. No\n"
    "output may be an input or another output.\n"
    "Options:\n"
    "  --neighbours K          match each section to the next K (default 2, 1 to 8).\n"
    "  --initial DIR           initial maps DIR/<a>--<b>.map for the pairs that have\n"
    "                          one, in place of the pre-alignment.\n"
    "  --render DIR            warp every section into the stack frame, DIR/<section>.tif.\n"
    "  --volume FILE.tif       the whole stack as one multi-page BigTIFF; a name ending\n"
    "                          in .zarr writes OME-Zarr (NGFF 0.4) with its pyramid,\n"
    "                          resumed after a kill.\n"
    "  --render-scale S        render at 1/2^S (0 to 5, default 0).\n"
    "  --depth 8|16            bits of the renders and the volume (default: 16 when a\n"
    "                          section is deeper than 8 bits, else 8); 16 keeps the\n"
    "                          sections' own values, 8 maps them as the pairs read them.\n"
    "  --normalise stack|section\n"
    "                          without --range, deeper sections become 8 bits through\n"
    "                          one stretch for the whole stack: the 0.1st and 99.9th\n"
    "                          percentiles of all sections' values together (default),\n"
    "                          or each through its own. 8-bit sections stay as they are.\n"
    "  --voxel-size Z Y X      a full-resolution section's voxel size (its thickness, a\n"
    "                          pixel's height and width), told to ImageJ and Fiji in the\n"
    "                          renders and the volume (Y and X times 2^S at scale S).\n"
    "  --unit NAME             the voxel size's unit: nanometer (nm), micrometer (um,\n"
    "                          micron), millimeter (mm), ...; none by default.\n"
    "  --force                 pre-align and register every pair again.\n"
    "  --search, --engine, --threads, --scale, --range: as pairalign, for the pairs.\n";

// Accepts a decimal number only if the whole text is used up and the value lies within least and
// most, both included. For --neighbours, "8" passes, "9" is above the limit, and "3x" fails
// because parsing stops at the x.
int WholeNumber(const char *option, const char *text, int least, int most) {
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would look like a failure here.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // The empty text needs its own test: strtol would return 0 with end already at the terminator,
  // and --render-scale would take that as a valid 0.
  if (*text == '\0' || *end != '\0' || errno != 0 || value < least || value > most)
    ThrowBadArguments(std::string(option) + " takes a whole number from " + std::to_string(least) +
                      " to " + std::to_string(most) + ", not " + text);
  // The range check has already confined the value between two ints, so the narrowing loses
  // nothing.
  return static_cast<int>(value);
}

// Like WholeNumber, but for a real number above zero. strtod also accepts "inf" and "nan", which
// is why finiteness is tested as well as the sign. The message speaks of Z Y X, so it suits
// --voxel-size alone.
double PositiveNumber(const char *option, const char *text) {
  char *end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (*text == '\0' || *end != '\0' || errno != 0 || !std::isfinite(value) || value <= 0)
    ThrowBadArguments(std::string(option) + " takes three positive numbers Z Y X, not " + text);
  return value;
}

// "--voxel-size Z Y X" at argv[*i], stepping *i past its values.
pairreg::VoxelSize VoxelSizeAt(int argc, char **argv, int *i) {
  // The last value sits at *i + 3 and must be below argc. With argc 6, the option at index 2 has
  // its values at 3, 4 and 5; at index 3 it would need index 6 and is refused.
  if (*i + 3 >= argc) ThrowBadArguments("--voxel-size needs three values, Z Y X");
  pairreg::VoxelSize voxel;
  // The pointers are listed in the order of the command line, Z then Y then X. The index is
  // advanced before each read, so it ends on the X value, the last one consumed.
  for (double *size : {&voxel.z, &voxel.y, &voxel.x})
    *size = PositiveNumber("--voxel-size", argv[++*i]);
  // The unit is not set here; ParseOrThrow adds it when the scan is over.
  return voxel;
}

// Returns the unit in its canonical spelling. An empty result from the lookup means the unit is
// not known, and it is refused here, so an empty unit later on can only mean that --unit was not
// given.
std::string LengthUnit(const char *text) {
  const std::string unit = pairreg::CanonicalLengthUnit(text);
  if (unit.empty())
    ThrowBadArguments(std::string("--unit takes a length unit (") + pairreg::KnownLengthUnits() +
                      ", or nm, um, mm, ...), not " + text);
  return unit;
}

// Compares the text rather than a parsed number, so "08" or "16.0" is refused. ThrowBadArguments
// does not return, hence no value after it.
int RenderDepth(const char *text) {
  if (std::strcmp(text, "8") == 0) return 8;
  if (std::strcmp(text, "16") == 0) return 16;
  ThrowBadArguments(std::string("--depth takes 8 or 16, not ") + text);
}

// True stands for a stretch per section, false for one over the whole stack; any other word is an
// error.
bool NormalisesEachSection(const char *text) {
  if (std::strcmp(text, "section") == 0) return true;
  if (std::strcmp(text, "stack") == 0) return false;
  ThrowBadArguments(std::string("--normalise takes stack or section, not ") + text);
}

// Ignores case and wants at least one character before the ending. For "vol.TIF", 7 characters
// long, the last 4 are compared from index 3 and match; the bare name ".tif" does not count.
bool EndsWithTiff(const std::string &name) {
  for (const char *ending : {".tif", ".tiff"}) {
    const std::size_t length = std::strlen(ending);
    if (name.size() > length && strcasecmp(name.c_str() + name.size() - length, ending) == 0)
      return true;
  }
  return false;
}

// Tries the argument at *i against the stack's own options and returns false, so that the caller
// can try others, when none fits. The unit goes to a separate string instead of options->voxel,
// because --voxel-size replaces that whole structure.
bool TakeStackOption(int argc, char **argv, int *i, StackOptions *options, std::string *unit) {
  const char *value = nullptr;
  // A non-null value means the option was recognised, and its conversion may still throw.
  // --voxel-size is matched by hand further down because OptionValue yields one value and it needs
  // three.
  if ((value = OptionValue("--neighbours", argc, argv, i)))
    options->neighbours = WholeNumber("--neighbours", value, 1, kMostNeighbours);
  else if ((value = OptionValue("--initial", argc, argv, i)))
    options->initialDir = value;
  else if ((value = OptionValue("--render", argc, argv, i)))
    options->renderDir = value;
  else if ((value = OptionValue("--volume", argc, argv, i)))
    options->volumePath = value;
  else if ((value = OptionValue("--render-scale", argc, argv, i)))
    options->renderScale = WholeNumber("--render-scale", value, 0, kMostRenderScale);
  else if ((value = OptionValue("--depth", argc, argv, i)))
    options->depth = RenderDepth(value);
  else if ((value = OptionValue("--normalise", argc, argv, i)))
    options->normaliseSection = NormalisesEachSection(value);
  else if (std::strcmp(argv[*i], "--voxel-size") == 0)
    options->voxel = VoxelSizeAt(argc, argv, i);
  else if ((value = OptionValue("--unit", argc, argv, i)))
    *unit = LengthUnit(value);
  else
    return false;
  return true;
}

// The options and the two names; throws what ReadCommandLine catches.
StackOptions ParseOrThrow(int argc, char **argv) {
  StackOptions options;
  std::string unit;
  // The callback returns true for a consumed argument; false means that neither the stack nor the
  // engine options know it.
  const std::vector<const char *> names = ReadNames(argc, argv, [&](int *i) {
    // --force is a bare switch with no value to fetch, so the index stays where it is.
    if (std::strcmp(argv[*i], "--force") == 0) {
      options.force = true;
      return true;
    }
    // The order matters only for a name both sides would know: the stack's own option wins, as the
    // second call runs only when the first returns false.
    return TakeStackOption(argc, argv, i, &options, &unit) ||
           ParseEngineOption(argc, argv, i, &options.engine);
  });
  // Guards the two reads below, which index the names directly.
  if (names.size() != 2)
    ThrowBadArguments("expected SECTIONS OUTDIR, got " + std::to_string(names.size()) + " arguments");
  options.list = names[0];
  options.outdir = names[1];
  // An empty path means that no volume was asked for and is let through. A name such as
  // "stack.png" is neither kind and stops the run here, before any section is read.
  if (!options.volumePath.empty() && !EndsWithTiff(options.volumePath) &&
      !IsZarrVolume(options.volumePath))
    ThrowBadArguments(
        "--volume writes a BigTIFF or OME-Zarr: give a name ending in .tif, .tiff or .zarr");
  // The unit is taken apart from the sizes so that the options may come in
  // either order.
  if (!unit.empty() && !options.voxel.Known())
    ThrowBadArguments("--unit names the unit of --voxel-size: give the voxel size too");
  // Stored last because VoxelSizeAt's result overwrites options.voxel entirely: with "--unit nm
  // --voxel-size 40 4 4", a unit written during the scan would be lost.
  options.voxel.unit = unit;
  // Done after the scan so that the engine options are judged as a set, not in the order given.
  SettleEngineOptions(&options.engine);
  return options;
}

}  // namespace

int ReadStackArguments(const char *program, int argc, char **argv, bool speak,
                       const std::string &usageNote, StackOptions *options) {
  // The program name is put into kUsage alone and usageNote is appended afterwards, so the note is
  // not treated as a pattern.
  return ReadCommandLine(program, speak, WithProgramName(kUsage, program) + usageNote,
                         [&] { return ParseOrThrow(argc, argv); }, options);
}
