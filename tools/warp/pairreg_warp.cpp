// pairreg_warp.cpp -- command-line tool: resamples a moving image through its map into the reference's frame.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <pairreg/anyimage.h>
#include <pairreg/picfile.h>
#include <pairreg/warp.h>

#include "command_line.h"
#include "output_size.h"
#include "pair_checks.h"
#include "stop_signals.h"

namespace {

// Warps one image through a map into a picture of the reference's size. The options are parsed
// first, then the image and the map are loaded, the map's nodes are checked against the image, the
// output size is chosen, and the output name is tested before the memory and time of the warp are
// spent. Helpers report trouble as a text, empty for success, or through the shared error buffer.
// Once the command line is accepted, a failure ends in Fail, which prints one line and exits with
// status 1.
const char kUsage[] =
    "Usage: pairreg_warp IMAGE MAP OUTPUT [--size W H] [--reference REF]\n"
    "Resamples IMAGE through MAP (which says where points of IMAGE lie in the\n"
    "reference) into the reference's frame and writes OUTPUT, so that OUTPUT lies\n"
    "over the reference pixel for pixel. Reference pixels that no point of IMAGE\n"
    "reaches are black. OUTPUT's format follows its name: .pgm, or .tif/.tiff\n"
    "(deflate); it is written whole or not at all.\n"
    "The output has the reference's size: the reference named in MAP's header,\n"
    "looked up beside MAP and then as named, unless one of these is given:\n"
    "  --reference REF  take the size of the image REF\n"
    "  --size W H       make the output W x H pixels\n"
    "IMAGE may be any image pairalign reads (TIFF, PNG, PGM or JPEG, 8 or 16 bits,\n"
    "gray or colour); OUTPUT has 8 bits, deeper images reaching them as in pairalign:\n"
    "  --range LO HI    the 16-bit values that become 0 and 255 (default: their\n"
    "                   0.1st to their 99.9th percentile; 8-bit images are\n"
    "                   read as they are)\n";

// Shared by the library calls that report through a buffer. Its text belongs to the latest
// failure, so Reason() has to be called before another such call.
char error[4096];

// Leaves through std::exit, which does not unwind the stack: local objects in main and its callees
// are not destroyed, so nothing may depend on their destructors for this path.
[[noreturn]] void Fail(const std::string &what) {
  std::fprintf(stderr, "pairreg_warp: %s\n", what.c_str());
  std::exit(1);
}

// Turns the convention of the checking functions, an empty text for success, into a stop on the
// first problem.
void Require(const std::string &problem) {
  if (!problem.empty()) Fail(problem);
}

std::string Reason() { return Quoted(error); }

struct Options {
  std::vector<const char *> names;
  const char *reference = nullptr;
  // Kept apart from the numbers so that "--size 0 0" still counts as given and goes to
  // CheckOutputSize, instead of passing for an absent option.
  bool sizeGiven = false;
  OutputSize size;
  pairreg::GrayRange range;
};

// Takes anything that fits an int, negative numbers and zero included; whether the size is usable
// is left to CheckOutputSize.
int WholeNumber(const char *text) {
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // end == text catches a text without digits, the empty one among them. The int limits matter
  // where long has 64 bits: 3000000000 parses without an error there but exceeds INT_MAX.
  if (end == text || *end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX)
    ThrowBadArguments(std::string("--size needs two whole numbers, got \"") + text + "\"");
  return static_cast<int>(value);
}

// Needs no errno: a number too large for a double comes back as infinity and fails the finiteness
// test, as do "inf" and "nan". Negative values and fractions are accepted.
double GrayValue(const char *text) {
  char *end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value))
    ThrowBadArguments(std::string("--range needs two numbers, got \"") + text + "\"");
  return value;
}

// Takes argv[*i] when it is one of the options, with its values.
bool TakeOption(int argc, char **argv, int *i, Options *options) {
  const char *arg = argv[*i];
  if (std::strcmp(arg, "--size") == 0) {
    // Both values must exist before either is read: W at *i + 1 and H at *i + 2.
    if (*i + 2 >= argc) ThrowBadArguments("--size needs two values, W and H");
    // Two separate statements fix the order, width first, and leave the index on the height.
    options->size.width = WholeNumber(argv[++*i]);
    options->size.height = WholeNumber(argv[++*i]);
    options->sizeGiven = true;
  } else if (std::strcmp(arg, "--reference") == 0) {
    if (*i + 1 == argc) ThrowBadArguments("--reference needs an image name");
    options->reference = argv[++*i];
  } else if (std::strcmp(arg, "--range") == 0) {
    if (*i + 2 >= argc) ThrowBadArguments("--range needs two values, LO and HI");
    // Reads by offset and moves the index afterwards, because both values are used in one
    // expression. The leading true marks the range as given by the user.
    options->range = {true, GrayValue(argv[*i + 1]), GrayValue(argv[*i + 2])};
    *i += 2;
    // Equal ends are refused too: "--range 500 500" would leave no width to stretch over 0 to 255.
    if (!(options->range.low < options->range.high)) ThrowBadArguments("--range needs LO below HI");
  } else {
    return false;
  }
  return true;
}

Options ParseOrThrow(int argc, char **argv) {
  Options options;
  options.names = ReadNames(argc, argv, [&](int *i) { return TakeOption(argc, argv, i, &options); });
  if (options.names.size() != 3)
    ThrowBadArguments("expected 3 arguments, got " + std::to_string(options.names.size()));
  // Refused rather than ranked, so ChooseSize never has to decide between the two.
  if (options.sizeGiven && options.reference != nullptr)
    ThrowBadArguments("--size and --reference both set the output size: give one");
  // Checking here makes a bad --size a command-line error, found before any file is opened. Sizes
  // taken from a reference can be checked only later, in ChooseSize.
  if (options.sizeGiven) {
    const std::string problem = CheckOutputSize(options.size, "from --size");
    if (!problem.empty()) ThrowBadArguments(problem);
  }
  return options;
}

// Owns the nodes that ReadMap allocates and releases them with free. Pass it by reference: a copy
// would hold the same pointer and free it a second time.
struct MapFile {
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  char referenceName[4096] = "";
  // Also right when no map was loaded, since free does nothing with a null pointer.
  ~MapFile() { std::free(nodes); }
};

// A problem ends the program, while a warning is only printed and the image is used as read.
void Load(const char *name, const pairreg::GrayRange &range, pairreg::GrayImage &image) {
  pairreg::ImageReadOptions read;
  read.range = range;
  pairreg::ImageReadReport report;
  const std::string problem = pairreg::ReadGrayImage(name, read, &image, &report);
  // The reader's lines begin with the file's name.
  if (!problem.empty()) Fail("cannot read image " + problem);
  if (!report.warning.empty())
    std::fprintf(stderr, "pairreg_warp: warning: %s\n", report.warning.c_str());
}

void Load(const char *name, MapFile &map) {
  if (!ReadMap(name, &map.nodes, &map.level, &map.width, &map.height, &map.offsetX,
               &map.offsetY, nullptr, map.referenceName, error))
    Fail(std::string("cannot read map ") + name + ": " + Reason());
  // Two nodes each way are the fewest that enclose one mesh cell; a single row or column has no
  // area to warp.
  if (map.width < 2 || map.height < 2)
    Fail(std::string("the map ") + name + " must have at least 2 x 2 nodes (it has " +
         std::to_string(map.width) + " x " + std::to_string(map.height) + ")");
}

// The nodes pairalign would start from: a node that is not a number would
// only leave a hole of black in the output, reported as a success.
void CheckNodes(const char *name, const MapFile &map, const pairreg::GrayImage &image) {
  // The check takes a single size, so the longer side is passed: a 3000 x 2000 image is judged as
  // 3000.
  const std::string problem =
      CheckInitialMapNodes(map.nodes, map.level, map.width, map.height, map.offsetX, map.offsetY,
                           std::max(image.width, image.height));
  if (!problem.empty()) Fail(std::string("cannot use map ") + name + ": " + problem);
}

// Picks the size from --reference, else --size, else the reference named in the map's header. The
// source text is built alongside so that a refused size can be traced to where it came from.
OutputSize ChooseSize(const Options &options, const MapFile &map, const char *mapName) {
  // Starts from the --size values; in the other two cases the lookup below fills in the size, or
  // Require stops the run.
  OutputSize size = options.size;
  std::string source = "from --size";
  if (options.reference != nullptr) {
    Require(ReferenceSize(options.reference, &size));
    source = std::string("of reference ") + options.reference;
  } else if (!options.sizeGiven) {
    Require(ReferenceSizeFromMap(map.referenceName, mapName, &size));
    source = std::string("of reference ") + map.referenceName + " named in map " + mapName;
  }
  Require(CheckOutputSize(size, source));
  return size;
}

}  // namespace

int main(int argc, char **argv) {
  IgnoreFileSizeSignal();
  const Options options =
      ParseCommandLineOrExit("pairreg_warp", kUsage, [&] { return ParseOrThrow(argc, argv); });
  const char *imageName = options.names[0], *mapName = options.names[1],
             *outputName = options.names[2];
  pairreg::GrayImage image;
  MapFile map;
  Load(imageName, options.range, image);
  Load(mapName, map);
  // Needs both files loaded, as the nodes are judged against the image's size.
  CheckNodes(mapName, map, image);
  const OutputSize size = ChooseSize(options, map, mapName);
  // The name and the path are tested before the warp, so an output that cannot be written is
  // reported without waiting for the work.
  Require(CheckImageName(outputName));
  if (!CheckOutputPath(outputName, error))
    Fail(std::string("cannot write image ") + outputName + ": " + Reason());

  // Borrows the nodes without copying them, so map must stay alive until WarpImage has returned.
  const MapGrid grid{map.nodes, map.level, map.width, map.height, map.offsetX, map.offsetY};
  std::vector<unsigned char> warped;
  try {
    // One byte per pixel, multiplied as size_t. An output of kMaxOutputPixels, for example 32768 x
    // 32768, takes 1 GiB, so a failed allocation is a real case and gets its own message.
    warped.resize(static_cast<std::size_t>(size.width) * size.height);
  } catch (const std::bad_alloc &) {
    Fail("out of memory for an output of " + std::to_string(size.width) + " x " +
         std::to_string(size.height) + " pixels");
  }
  if (!WarpImage(image.pixels.data(), image.width, image.height, &grid, size.width, size.height, 0,
                 warped.data(), error))
    Fail(std::string("cannot warp ") + imageName + " through " + mapName + ": " + Reason());
  // The picture is complete in memory by now, so a failed warp has exited before the writer is
  // called.
  if (!WriteImageWhole(outputName, warped.data(), size.width, size.height, error))
    Fail(std::string("cannot write image ") + outputName + ": " + Reason());
  std::fprintf(stderr, "pairreg_warp: wrote %s (%d x %d pixels)\n", outputName, size.width,
               size.height);
  return 0;
}
