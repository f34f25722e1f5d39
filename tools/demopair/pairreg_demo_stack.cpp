// pairreg_demo_stack.cpp -- command-line tool: writes a stack of serial sections, synthetic or from real slices, with each section's true positions.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <pairreg/demostack.h>

#include "command_line.h"

namespace {

// Turns a command line into a stack of demo sections on disk. TakeOption stores the options in a
// Request, and ParseOrThrow adds N, SIZE, FOLDER and SEED and lays everything over the values of
// DemoStackDefaults to get a DemoStackOptions. main makes the folder and hands the options to
// WriteDemoStack, which does the rest. The options borrow the list of missing sections from the
// Request, so the Request has to live in main until the stack is written.
const char kUsage[] =
    "Usage: pairreg_demo_stack N SIZE FOLDER [SEED] [--missing z,...] [--fold z]\n"
    "                          [--noise-section z] [--offset PX] [--rotate DEG]\n"
    "                          [--deform PX] [--specimen DIR]\n"
    "Writes N consecutive sections (z = 0 .. N-1) of one synthetic 3-D specimen, each\n"
    "SIZE x SIZE pixels (64 to 32768), into FOLDER (created if missing). Cells,\n"
    "membranes and vesicles are 3-D bodies whose cross-sections change gradually\n"
    "from section to section; the fine grain is new in each. Every section has its\n"
    "own smooth deformation (up to 10 pixels, --deform), coarse shift and rotation, noise of\n"
    "sigma 15 and its own contrast and brightness. SEED (default 1) chooses all.\n"
    "  --missing z,...     those sections are lost: no image, `missing` in the list\n"
    "  --fold z            section z carries a fold (a dark band about 3 % of the side\n"
    "                      wide) and its mask masks/section-NNNN.pbm (black unusable)\n"
    "  --noise-section z   section z is pure noise; it has no truth file\n"
    "  --offset PX         largest coarse shift of a section, a vector no longer than\n"
    "                      PX (default SIZE / 10, at most SIZE / 4); two sections'\n"
    "                      shifts differ by up to 2 PX\n"
    "  --rotate DEG        largest coarse rotation of a section (default 2, at most 30)\n"
    "  --deform PX         largest displacement of a section's own deformation\n"
    "                      (default 10, at most 64)\n"
    "  --specimen DIR      real tissue in place of the synthetic specimen: DIR's\n"
    "                      image files (PNG, TIFF, PGM, JPEG; 8 or 16 bits, gray or\n"
    "                      colour) taken in natural order of their names (2.png\n"
    "                      before 10.png) are registered slices of one size; section\n"
    "                      z shows slice z (N at most the number of slices) through\n"
    "                      the same deformation, rotation and shift, sampled\n"
    "                      bilinearly, and the slice's mean gray where it would show\n"
    "                      a position beyond the slice. SIZE, at most the slices'\n"
    "                      shorter side, cuts the top-left SIZE x SIZE of each: the\n"
    "                      specimen's frame is the slice's own pixel grid, so that\n"
    "                      --offset 0 --rotate 0 --deform 0 gives the slices back\n"
    "                      (8-bit ones byte for byte) with identity truths. No\n"
    "                      noise and no contrast are added: real sections have\n"
    "                      their own. --missing, --fold and --noise-section work\n"
    "                      as for the synthetic specimen\n"
    "FOLDER gets sections.lst (one line a section in z order: the image, or\n"
    "`missing`, and the mask as a second column where there is one), the images\n"
    "section-NNNN.pgm, and each tissue section's truth truth/section-NNNN.map: a map\n"
    "of level 5 over the image (a node every 32 pixels, ceil(SIZE/32)+1 a side)\n"
    "whose node at pixel (32 i, 32 j) holds the specimen position it shows, divided\n"
    "by 32. The specimen's frame is the undeformed, unshifted section plane.\n";

// Reads a whole decimal number from 0 to limit. Testing the first character for a digit keeps out
// blanks and signs, which strtoull would accept: it would wrap "-1" round to a huge value.
// Trailing characters, as in "12a", leave end short of the terminator and fail.
bool ParseNumber(const char *text, unsigned long long limit, unsigned long long *value) {
  if (*text < '0' || *text > '9') return false;
  char *end;
  // An overflow shows only as ERANGE in errno, which strtoull does not reset on success, so it has
  // to be zero before the call.
  errno = 0;
  *value = std::strtoull(text, &end, 10);
  return *end == '\0' && errno == 0 && *value <= limit;
}

// Takes the text only if strtod uses all of it. The test against the start is for the empty
// string, where nothing is converted and yet end already points at the terminator. The sign and
// the range are not tested here.
bool ParseReal(const char *text, double *value) {
  char *end;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

// The limit of 2^30 keeps the cast to int exact. The result is never negative, so it cannot be
// mistaken for the -1 that Request holds for an option not given. Whether the stack has such a
// section is not tested here, as N may not be known yet.
bool ParseSection(const char *text, int *z) {
  unsigned long long value;
  if (!ParseNumber(text, 1u << 30, &value)) return false;
  *z = static_cast<int>(value);
  return true;
}

// Splits at the commas and appends to zs, so a second --missing adds to the first. For "3,7,12"
// start runs 0, 2, 4 and the pieces are "3", "7" and "12". An empty piece, as in "3,,7" or after a
// trailing comma, fails in ParseNumber. On failure the sections before the bad piece stay in zs,
// which does no harm since TakeOption then throws.
bool ParseList(const char *text, std::vector<int> *zs) {
  std::string rest = text;
  for (std::size_t start = 0;;) {
    const std::size_t comma = rest.find(',', start);
    int z;
    // For the last piece comma is npos, and comma - start is a huge length that substr cuts to the
    // end of the string.
    if (!ParseSection(rest.substr(start, comma - start).c_str(), &z)) return false;
    zs->push_back(z);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// What the command line said, before defaults. The -1 values mean "not given": a negative offset
// or deform leaves the value of DemoStackDefaults in place, while rotate carries its own default
// of 2 degrees and is always copied.
struct Request {
  std::vector<const char *> positional;
  std::vector<int> missing;
  int fold = -1, noise = -1;
  double offset = -1.0, rotate = 2.0, deform = -1.0;
  const char *specimen = nullptr;
};

// Takes argv[*i] when it is one of the options, with its value.
bool TakeOption(int argc, char **argv, int *i, Request *request) {
  const char *value;
  // Handled apart from the table below because any text will do as a folder name, so there is
  // nothing to parse.
  if ((value = OptionValue("--specimen", argc, argv, i)) != nullptr) {
    request->specimen = value;
    return true;
  }
  struct Numeric {
    const char *name;
    std::function<bool(const char *)> parse;
  };
  // Pairs each option with the parser that stores its value straight into the request. The lambdas
  // capture this call's variables by reference, so the table must not outlive the call.
  const Numeric numeric[] = {
      {"--missing", [&](const char *v) { return ParseList(v, &request->missing); }},
      {"--fold", [&](const char *v) { return ParseSection(v, &request->fold); }},
      {"--noise-section", [&](const char *v) { return ParseSection(v, &request->noise); }},
      {"--offset", [&](const char *v) { return ParseReal(v, &request->offset); }},
      {"--rotate", [&](const char *v) { return ParseReal(v, &request->rotate); }},
      {"--deform", [&](const char *v) { return ParseReal(v, &request->deform); }},
  };
  for (const Numeric &option : numeric) {
    // A null value means that the word is not this option, and the search goes on with the next
    // row.
    if ((value = OptionValue(option.name, argc, argv, i)) == nullptr) continue;
    // Once the option is recognised, a bad value ends the parse here and does not fall through to
    // be taken for a positional name.
    if (!option.parse(value))
      ThrowBadArguments(std::string(option.name) + " takes a number, not \"" + value + "\"");
    return true;
  }
  return false;
}

// Fills the caller's Request rather than a local one, because the returned options point into its
// list of missing sections.
DemoStackOptions ParseOrThrow(int argc, char **argv, Request *request) {
  request->positional =
      ReadNames(argc, argv, [&](int *i) { return TakeOption(argc, argv, i, request); });
  const std::vector<const char *> &words = request->positional;
  if (words.size() < 3 || words.size() > 4)
    ThrowBadArguments("expected N SIZE FOLDER [SEED], got " + std::to_string(words.size()) +
                      " arguments");
  unsigned long long sections, size, seed = 1;
  if (!ParseNumber(words[0], 1u << 20, &sections) || !ParseNumber(words[1], 1u << 20, &size))
    ThrowBadArguments(std::string("N and SIZE must be numbers, not \"") + words[0] + "\" \"" +
                      words[1] + "\"");
  if (words.size() == 4 && !ParseNumber(words[3], ~0ull, &seed))
    ThrowBadArguments(std::string("SEED must be a number, not \"") + words[3] + "\"");
  DemoStackOptions options;
  // Must come before the assignments below, which replace single defaults; called after them it
  // could overwrite what the user asked for. It gets the size because the default shift depends on
  // it.
  DemoStackDefaults(static_cast<int>(sections), static_cast<int>(size), static_cast<unsigned long>(seed), &options);
  if (request->offset >= 0.0) options.maxOffset = request->offset;
  options.maxRotation = request->rotate;
  if (request->deform >= 0.0) options.maxDisplacement = request->deform;
  // Borrowed, not copied: nothing may be added to request->missing from here on, since a growing
  // vector can move its elements and leave this pointer dangling.
  options.missing = request->missing.data();
  options.missingCount = static_cast<int>(request->missing.size());
  options.fold = request->fold;
  options.noiseSection = request->noise;
  options.specimenFolder = request->specimen;
  return options;
}

}  // namespace

int main(int argc, char **argv) {
  // Declared before the options and kept to the end of main, as options.missing points into it.
  Request request;
  DemoStackOptions options = ParseCommandLineOrExit(
      "pairreg_demo_stack", kUsage, [&] { return ParseOrThrow(argc, argv, &request); });
  // Index 2 exists because ParseOrThrow refuses fewer than three names.
  const char *folder = request.positional[2];
  // EEXIST is no error, so an existing folder can be used again. Only the last part of the path is
  // created.
  if (mkdir(folder, 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "pairreg_demo_stack: cannot create folder %s: %s\n", folder, std::strerror(errno));
    return 1;
  }
  static char error[4096];
  if (!WriteDemoStack(&options, folder, error)) {
    std::fprintf(stderr, "pairreg_demo_stack: %s", error);
    return 1;
  }
  return 0;
}
