// pairreg_map_error.cpp -- command-line tool: how far maps and dense displacement fields lie from the true deformation, at the true map's nodes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>
#include <pairreg/pictures.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

// Measures maps and dense displacement fields against one true map and prints a line of error
// figures for each. ParseOrThrow collects the inputs as a list of Measure in the order given; main
// loads the truth once, works out which of its nodes lie too near the mask, and passes both to
// CompareMap or CompareField for every entry. The plot comes last and loads its map again, since
// CompareMap keeps none. The helpers return false with a message in a shared buffer of 4096
// characters, and the first failure ends the run with status 1.
const char kUsage[] =
    "Usage: pairreg_map_error [--plot FILE.png] [--mask MASK.pbm --band PIXELS] TRUE_MAP MAP...\n"
    "       pairreg_map_error TRUE_MAP --field WIDTH HEIGHT FIELD.raw\n"
    "For each MAP prints the root mean square, the 95th percentile and the largest\n"
    "distance, in pixels, between the reference positions that MAP and TRUE_MAP give\n"
    "for the positions of TRUE_MAP's nodes (MAP interpolated bilinearly, extrapolated\n"
    "beyond its grid). --field WIDTH HEIGHT FIELD.raw, which may stand among the\n"
    "maps, measures a dense displacement field instead: float32 (dx, dy) pairs, one\n"
    "per moving-image pixel (x, y), row-major, such that the point (x + 0.5, y + 0.5)\n"
    "lies at (x + 0.5 + dx, y + 0.5 + dy) of the reference, as elastix exports it;\n"
    "it is interpolated bilinearly between pixel centres.\n"
    "--plot FILE.png draws the first MAP's errors as arrows (20 times their length)\n"
    "from the true position at each node, over the reference that TRUE_MAP names\n"
    "(found beside TRUE_MAP), green for small errors to red for a pixel and more.\n"
    "--mask MASK.pbm --band PIXELS leaves out of the figures the nodes of TRUE_MAP that\n"
    "lie within PIXELS (0 or more) of an unusable pixel of the moving image's mask\n"
    "(black, a set bit, is unusable, as pairreg_demo_pair writes it), and each line\n"
    "says how many it left out.\n";

// A map, or a dense field of `width` x `height` pixels.
struct Measure {
  const char *name = nullptr;
  bool field = false;
  int width = 0, height = 0;
};

struct Options {
  const char *plotName = nullptr;
  const char *maskName = nullptr;
  // The text as typed, beside the parsed band: null tells that --band was not given, and main
  // prints it back unchanged in the result lines.
  const char *bandText = nullptr;
  double band = 0.0;
  const char *truthName = nullptr;
  std::vector<Measure> measures;  // in the order given
};

// Arrows this many times their length, so that sub-pixel errors show.
constexpr double kArrowScale = 20.0;

// Owns the node array that ReadMap allocates and frees it when it goes out of scope, also on early
// returns. A copy would free the same array twice, so it is passed by reference. Grid() hands out
// the same pointer, so a grid must not be used after its MapFile is gone.
struct MapFile {
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  char imageName[4096] = "", referenceName[4096] = "";
  ~MapFile() { std::free(nodes); }
  MapGrid Grid() const { return {nodes, level, width, height, offsetX, offsetY}; }
};

bool Load(const char *name, MapFile &map, char *error) {
  return ReadMap(name, &map.nodes, &map.level, &map.width, &map.height, &map.offsetX,
                 &map.offsetY, map.imageName, map.referenceName, error) != 0;
}

// The reference that the true map names, relative to the map's folder.
std::string ReferenceBeside(const char *truthName, const MapFile &truth) {
  const std::string name = truth.referenceName;
  const std::string path = truthName;
  const std::size_t slash = path.rfind('/');
  // A relative name is looked up beside the true map: "reference.pgm" named by "pair/truth.map"
  // becomes "pair/reference.pgm". An absolute name stays as it is, and without a slash in the
  // map's path both are in the current folder already.
  if (name.empty() || name[0] == '/' || slash == std::string::npos) return name;
  return path.substr(0, slash + 1) + name;
}

bool PlotMap(const char *plotName, const char *truthName, const MapFile &truth,
             const char *mapName, char *error) {
  MapFile map;
  if (!Load(mapName, map, error)) return false;
  const std::string referenceName = ReferenceBeside(truthName, truth);
  unsigned char *reference = nullptr;
  int width = 0, height = 0;
  if (!ReadImage(referenceName.c_str(), &reference, &width, &height, -1, -1, -1, -1, error))
    return false;
  bool plotted = false;
  // The plot writer takes a single side length, so a picture with unequal sides cannot be
  // described to it.
  if (width != height) {
    std::snprintf(error, 4096, "the reference %.1000s is not square (%d x %d)\n",
                  referenceName.c_str(), width, height);
  } else {
    const MapGrid truthGrid = truth.Grid(), mapGrid = map.Grid();
    plotted = WriteErrorPlotPng(plotName, reference, width, &truthGrid, &mapGrid, kArrowScale,
                                error) != 0;
  }
  // Reached from both branches above, so the picture is released whether or not it was drawn.
  std::free(reference);
  return plotted;
}

// The comparison runs only if the map was loaded; otherwise error keeps the message from Load.
// leaveOut is null when no node is to be left out, else it holds one byte for each node of the
// truth.
bool CompareMap(const MapFile &truth, const unsigned char *leaveOut, const char *name,
                MapError *result, char *error) {
  MapFile map;
  return Load(name, map, error) &&
         CompareWithTruthLeavingOut(truth.nodes, truth.level, truth.width, truth.height,
                                    truth.offsetX, truth.offsetY, leaveOut, map.nodes, map.level,
                                    map.width, map.height, map.offsetX, map.offsetY, result,
                                    error);
}

// Accepts plain digits up to 2^30. The cast to int comes before the range test, but the value is
// of use only when the result is true, and then it fits. The digit test on the first character
// also refuses blanks, a sign and the empty string.
bool ParseSide(const char *text, int *side) {
  char *end;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  *side = static_cast<int>(value);
  return *text >= '0' && *text <= '9' && *end == '\0' && errno == 0 && value <= 1 << 30;
}

bool CompareField(const MapFile &truth, const unsigned char *leaveOut, const Measure &measure,
                  MapError *result, char *error) {
  // Starts as null so that the free below is harmless if the reader fails before it allocates
  // anything.
  float *field = nullptr;
  const bool compared =
      ReadDisplacementField(measure.name, measure.width, measure.height, &field, error) &&
      CompareFieldWithTruthLeavingOut(truth.nodes, truth.level, truth.width, truth.height,
                                      truth.offsetX, truth.offsetY, leaveOut, field,
                                      measure.width, measure.height, result, error);
  std::free(field);
  return compared;
}

// Accepts 0 to 1e6, both included. "nan" is refused because it fails every comparison and "inf"
// because it exceeds the limit; the empty string needs its own test, since strtod then leaves end
// at the terminator.
bool ParseBand(const char *text, double *band) {
  char *end;
  errno = 0;
  *band = std::strtod(text, &end);
  return *text != '\0' && *end == '\0' && errno == 0 && *band >= 0.0 && *band <= 1e6;
}

// --field WIDTH HEIGHT FIELD.raw at argv[*i].
Measure FieldMeasure(int argc, char **argv, int *i) {
  // Three more words must follow. With argc 6 and --field at index 2 the last one is at index 5,
  // which is just enough.
  if (*i + 3 >= argc) ThrowBadArguments("--field needs WIDTH HEIGHT FIELD.raw");
  Measure measure;
  measure.field = true;
  const char *widthText = argv[*i + 1], *heightText = argv[*i + 2];
  if (!ParseSide(widthText, &measure.width) || !ParseSide(heightText, &measure.height))
    ThrowBadArguments(std::string("--field needs a width and a height in pixels, not \"") +
                      widthText + "\" and \"" + heightText + "\"");
  // Points into argv. The index is then moved on to this last word, so that the three values are
  // not read again as names.
  measure.name = argv[*i + 3];
  *i += 3;
  return measure;
}

bool TakeOption(int argc, char **argv, int *i, Options *options) {
  // Tested by hand because --field takes three values, whereas OptionValue yields one.
  if (std::strcmp(argv[*i], "--field") == 0) {
    options->measures.push_back(FieldMeasure(argc, argv, i));
    return true;
  }
  const char *value;
  if ((value = OptionValue("--plot", argc, argv, i)) != nullptr) options->plotName = value;
  else if ((value = OptionValue("--mask", argc, argv, i)) != nullptr) options->maskName = value;
  else if ((value = OptionValue("--band", argc, argv, i)) != nullptr) options->bandText = value;
  else return false;
  return true;
}

// The first name is the true map, every other one a map to measure.
Options ParseOrThrow(int argc, char **argv) {
  Options options;
  ReadWords(argc, argv, [&](int *i) { return TakeOption(argc, argv, i, &options); },
            [&](const char *name) {
              if (options.truthName == nullptr) options.truthName = name;
              else options.measures.push_back({name});
            });
  if (options.truthName == nullptr || options.measures.empty())
    ThrowBadArguments("expected TRUE_MAP and a MAP or --field to measure");
  // True when exactly one of the two was given: a mask without a distance, or a distance without a
  // mask, says nothing about which nodes to leave out.
  if ((options.maskName == nullptr) != (options.bandText == nullptr))
    ThrowBadArguments("--mask and --band go together");
  if (options.bandText != nullptr && !ParseBand(options.bandText, &options.band))
    ThrowBadArguments(std::string("--band needs a distance in pixels, not \"") +
                      options.bandText + "\"");
  // Fields cannot be plotted, so one real map must be among the measures. main relies on this test
  // when it passes firstMap to PlotMap without looking for null.
  const bool anyMap = std::any_of(options.measures.begin(), options.measures.end(),
                                  [](const Measure &m) { return !m.field; });
  if (options.plotName != nullptr && !anyMap) ThrowBadArguments("--plot needs a MAP to draw");
  return options;
}

// The mask as bytes, 255 usable and 0 unusable, from a bitmap whose set bits are unusable.
bool ReadMask(const char *name, std::vector<unsigned char> &mask, int *width, int *height,
              char *error) {
  unsigned char *bytes = ReadMaskBytes(name, width, height, error);
  if (bytes == nullptr) return false;
  // The cast makes the product a size_t; in int, 50000 x 50000 pixels would already overflow.
  mask.assign(bytes, bytes + static_cast<std::size_t>(*width) * *height);
  std::free(bytes);
  return true;
}

// One byte a truth node, not 0 for a node near the mask; empty without a mask.
bool NodesToLeaveOut(const Options &options, const MapFile &truth,
                     std::vector<unsigned char> &leaveOut, char *error) {
  // Success with an empty vector, which main turns into a null pointer meaning that all nodes
  // count.
  if (options.maskName == nullptr) return true;
  std::vector<unsigned char> mask;
  int width, height;
  if (!ReadMask(options.maskName, mask, &width, &height, error)) return false;
  unsigned char *near = TruthNodesNearMask(truth.level, truth.width, truth.height, truth.offsetX,
                                           truth.offsetY, mask.data(), width, height, options.band);
  // A null result is reported here because TruthNodesNearMask gets no error buffer to write to.
  if (near == nullptr) {
    std::snprintf(error, 4096, "Out of memory for the nodes near the mask\n");
    return false;
  }
  // Copied into the vector so that the C array can be freed at once and the caller has nothing to
  // release.
  leaveOut.assign(near, near + static_cast<std::size_t>(truth.width) * truth.height);
  std::free(near);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  const Options options =
      ParseCommandLineOrExit("pairreg_map_error", kUsage, [&] { return ParseOrThrow(argc, argv); });
  const char *plotName = options.plotName;
  static char error[4096];
  // Tested before any map is read, so that a bad plot path does not come to light only after all
  // the measuring.
  if (plotName != nullptr && !CheckOutputPath(plotName, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  MapFile truth;
  if (!Load(options.truthName, truth, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  std::vector<unsigned char> leaveOut;
  if (!NodesToLeaveOut(options, truth, leaveOut, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  // Tells "no mask" from "a mask that excludes nothing": in the second case the bytes are there,
  // all 0, and the lines still report 0 left out.
  const unsigned char *leaving = leaveOut.empty() ? nullptr : leaveOut.data();
  const char *firstMap = nullptr;
  for (const Measure &measure : options.measures) {
    MapError result;
    const bool compared = measure.field ? CompareField(truth, leaving, measure, &result, error)
                                        : CompareMap(truth, leaving, measure.name, &result, error);
    // Stops at the first input that fails. Lines printed for earlier inputs stand, but the later
    // ones are not measured and no plot is drawn.
    if (!compared) {
      std::fprintf(stderr, "pairreg_map_error: %s: %s", measure.name, error);
      return 1;
    }
    std::printf("%s: rms %.3f px, p95 %.3f px, largest %.3f px over %d nodes", measure.name,
                result.rms, result.p95, result.largest, result.nodes);
    if (leaving != nullptr)
      std::printf(", %d left out within %s px of the mask", result.leftOut, options.bandText);
    std::putchar('\n');
    // Skips fields, so with --field placed first the plot still shows the first MAP.
    if (!measure.field && firstMap == nullptr) firstMap = measure.name;
  }
  if (plotName != nullptr && !PlotMap(plotName, options.truthName, truth, firstMap, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s: %s", plotName, error);
    return 1;
  }
  return 0;
}
