// pairreg_map_error.cpp -- command-line tool: how far maps and dense displacement fields lie from the true deformation, at the true map's nodes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>
#include <pairreg/pictures.h>

#include <string>
#include <vector>

namespace {

// Measures maps and dense displacement fields against one true map and prints a line of error
// figures for each. Leading options are taken off first, then the true map is loaded and, with a
// mask, one byte per true node is worked out that says whether to leave it out. That truth and
// those bytes are shared by all the comparisons, which run in command-line order and stop at the
// first failure. The plot comes last and loads the first map again. Helpers put their message,
// newline included, in a 4096-byte buffer that main prints.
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

// Points into argv; null means not given. The band stays text because it is parsed only when a
// mask is there, and is printed back as it was typed.
struct Options {
  const char *plotName = nullptr;
  const char *maskName = nullptr;
  const char *bandText = nullptr;
};

// Arrows this many times their length, so that sub-pixel errors show.
constexpr double kArrowScale = 20.0;

// Owns the nodes that ReadMap allocates and frees them at the end of its scope. Pass it by
// reference: a copy would free the same nodes a second time. Grid lends the nodes out, so its
// result is good only while the MapFile lives.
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
  // For /data/run/truth.map naming reference.pgm this gives /data/run/reference.pgm. An absolute
  // name stays as it is. So does any name when the map's own path has no slash, since the map then
  // lies in the current folder.
  const std::string name = truth.referenceName;
  const std::string path = truthName;
  const std::size_t slash = path.rfind('/');
  if (name.empty() || name[0] == '/' || slash == std::string::npos) return name;
  return path.substr(0, slash + 1) + name;
}

// Draws one map's errors over the reference image. The map is read anew because CompareMap drops
// its copy when it returns.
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
  // The plot call takes a single side length, so only a square reference can be drawn. This branch
  // does not return at once, because the image still has to be freed below.
  if (width != height) {
    std::snprintf(error, 4096, "the reference %.1000s is not square (%d x %d)\n",
                  referenceName.c_str(), width, height);
  } else {
    const MapGrid truthGrid = truth.Grid(), mapGrid = map.Grid();
    plotted = WriteErrorPlotPng(plotName, reference, width, &truthGrid, &mapGrid, kArrowScale,
                                error) != 0;
  }
  std::free(reference);
  return plotted;
}

// leaveOut is null or holds one byte per node of truth. The map is loaded for this call only, so
// memory does not grow with the number of maps. The result is filled only when this returns true.
bool CompareMap(const MapFile &truth, const unsigned char *leaveOut, const char *name,
                MapError *result, char *error) {
  MapFile map;
  return Load(name, map, error) &&
         CompareWithTruthLeavingOut(truth.nodes, truth.level, truth.width, truth.height,
                                    truth.offsetX, truth.offsetY, leaveOut, map.nodes, map.level,
                                    map.width, map.height, map.offsetX, map.offsetY, result,
                                    error);
}

// Accepts digits only, up to 1073741824. A longer number may be cut when it is stored in side, but
// the last test looks at the full value and returns false, so side counts only on true.
bool ParseSide(const char *text, int *side) {
  char *end;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  *side = static_cast<int>(value);
  return *text >= '0' && *text <= '9' && *end == '\0' && errno == 0 && value <= 1 << 30;
}

// The counterpart of CompareMap for a field. A raw file is read with the width and height the user
// gives, so both are parsed before the file is opened.
bool CompareField(const MapFile &truth, const unsigned char *leaveOut, const char *widthText,
                  const char *heightText, const char *name, MapError *result, char *error) {
  int width, height;
  if (!ParseSide(widthText, &width) || !ParseSide(heightText, &height)) {
    std::snprintf(error, 4096, "--field needs a width and a height in pixels, not \"%.100s\" and \"%.100s\"\n",
                  widthText, heightText);
    return false;
  }
  // Starts as null so that the free below does no harm when reading fails before anything is
  // allocated.
  float *field = nullptr;
  const bool compared =
      ReadDisplacementField(name, width, height, &field, error) &&
      CompareFieldWithTruthLeavingOut(truth.nodes, truth.level, truth.width, truth.height,
                                      truth.offsetX, truth.offsetY, leaveOut, field, width,
                                      height, result, error);
  std::free(field);
  return compared;
}

// Takes the leading options off the arguments; false, with a message, on a
// bad one.
bool TakeOptions(int &argc, char **&argv, Options &options) {
  // Ties each option's name to the pointer it fills, so the loop below handles them alike. A
  // repeated option replaces its earlier value.
  struct Known { const char *name; const char **value; };
  const Known known[] = {{"--plot", &options.plotName},
                         {"--mask", &options.maskName},
                         {"--band", &options.bandText}};
  while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
    const Known *found = nullptr;
    for (const Known &option : known)
      if (std::strcmp(argv[1], option.name) == 0) found = &option;
    if (found == nullptr) break;  // TRUE_MAP, as before, fails to load
    // argv[1] is the option and argv[2] its value, so at least three words must be left. Each
    // round then moves argv on by two, and TRUE_MAP ends up at argv[1].
    if (argc < 3) {
      std::fprintf(stderr, "pairreg_map_error: %s needs a value\n", argv[1]);
      return false;
    }
    *found->value = argv[2];
    argv += 2;
    argc -= 2;
  }
  // Exactly one of the two being null is the error. NodesToLeaveOut relies on this when it reads
  // bandText after testing only maskName.
  if ((options.maskName == nullptr) != (options.bandText == nullptr)) {
    std::fputs("pairreg_map_error: --mask and --band go together\n", stderr);
    return false;
  }
  return true;
}

// Takes a finite distance from 0 to 1000000. "nan" fails the comparison with 0 and "inf" the one
// with 1e6. An empty word is tested for by itself, because strtod leaves end on its closing zero.
bool ParseBand(const char *text, double *band) {
  char *end;
  errno = 0;
  *band = std::strtod(text, &end);
  return *text != '\0' && *end == '\0' && errno == 0 && *band >= 0.0 && *band <= 1e6;
}

// The mask as bytes, 255 usable and 0 unusable, from a bitmap whose set bits are unusable.
bool ReadMask(const char *name, std::vector<unsigned char> &mask, int *width, int *height,
              char *error) {
  unsigned char *bytes = ReadMaskBytes(name, width, height, error);
  if (bytes == nullptr) return false;
  // One factor is widened before multiplying: 50000 x 50000 is 2500000000, more than an int holds.
  // The bytes are copied so that the vector owns them and the C buffer can go at once.
  mask.assign(bytes, bytes + static_cast<std::size_t>(*width) * *height);
  std::free(bytes);
  return true;
}

// One byte a truth node, not 0 for a node near the mask; empty without a mask.
bool NodesToLeaveOut(const Options &options, const MapFile &truth,
                     std::vector<unsigned char> &leaveOut, char *error) {
  // Leaving the vector empty is a success; main turns it into a null pointer, and no node is left
  // out.
  if (options.maskName == nullptr) return true;
  double band;
  if (!ParseBand(options.bandText, &band)) {
    std::snprintf(error, 4096, "--band needs a distance in pixels, not \"%.100s\"\n",
                  options.bandText);
    return false;
  }
  std::vector<unsigned char> mask;
  int width, height;
  if (!ReadMask(options.maskName, mask, &width, &height, error)) return false;
  // The mask is in image pixels and the nodes lie on a coarser grid, so the map's level, size and
  // offsets go along to place each node in the image.
  unsigned char *near = TruthNodesNearMask(truth.level, truth.width, truth.height, truth.offsetX,
                                           truth.offsetY, mask.data(), width, height, band);
  if (near == nullptr) {
    std::snprintf(error, 4096, "Out of memory for the nodes near the mask\n");
    return false;
  }
  // One byte per node, truth.width times truth.height, the shape both comparisons expect.
  leaveOut.assign(near, near + static_cast<std::size_t>(truth.width) * truth.height);
  std::free(near);
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options options;
  if (!TakeOptions(argc, argv, options)) return 1;
  const char *plotName = options.plotName;
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  static char error[4096];
  // Checked before anything is loaded, so that a bad plot path does not come to light only after
  // all the comparisons.
  if (plotName != nullptr && !CheckOutputPath(plotName, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  MapFile truth;
  if (!Load(argv[1], truth, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  std::vector<unsigned char> leaveOut;
  if (!NodesToLeaveOut(options, truth, leaveOut, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  const unsigned char *leaving = leaveOut.empty() ? nullptr : leaveOut.data();
  const char *firstMap = nullptr;
  // Moves by one word for a map and by four for --field WIDTH HEIGHT FIELD.raw, so the step is at
  // the end of the body.
  for (int i = 2; i < argc;) {
    const bool isField = std::strcmp(argv[i], "--field") == 0;
    // The field's file is argv[i + 3], which must exist. With "truth.map --field 512 512" argc is
    // 5 and i is 2, so 5 >= 5 stops here.
    if (isField && i + 3 >= argc) {
      std::fputs("pairreg_map_error: --field needs WIDTH HEIGHT FIELD.raw\n", stderr);
      return 1;
    }
    const char *name = isField ? argv[i + 3] : argv[i];
    MapError result;
    const bool compared =
        isField ? CompareField(truth, leaving, argv[i + 1], argv[i + 2], name, &result, error)
                : CompareMap(truth, leaving, name, &result, error);
    if (!compared) {
      std::fprintf(stderr, "pairreg_map_error: %s: %s", name, error);
      return 1;
    }
    // Printed as soon as it is known, so the figures of earlier inputs stand even when a later one
    // fails.
    std::printf("%s: rms %.3f px, p95 %.3f px, largest %.3f px over %d nodes", name, result.rms,
                result.p95, result.largest, result.nodes);
    if (leaving != nullptr)
      std::printf(", %d left out within %s px of the mask", result.leftOut, options.bandText);
    std::putchar('\n');
    // Only a map can be drawn, so fields are passed over when the one for the plot is picked.
    if (!isField && firstMap == nullptr) firstMap = name;
    i += isField ? 4 : 1;
  }
  if (plotName != nullptr) {
    // Happens when fields were the only inputs; their figures have been printed by then, but the
    // exit status is still 1.
    if (firstMap == nullptr) {
      std::fputs("pairreg_map_error: --plot needs a MAP to draw\n", stderr);
      return 1;
    }
    if (!PlotMap(plotName, argv[1], truth, firstMap, error)) {
      std::fprintf(stderr, "pairreg_map_error: %s: %s", plotName, error);
      return 1;
    }
  }
  return 0;
}
