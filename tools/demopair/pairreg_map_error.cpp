// pairreg_map_error.cpp -- command-line tool: how far maps and dense displacement fields lie from the true deformation, at the true map's nodes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>
#include <pairreg/pictures.h>

#include <string>

namespace {

const char kUsage[] =
    "Usage: pairreg_map_error [--plot FILE.png] TRUE_MAP MAP...\n"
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
    "(found beside TRUE_MAP), green for small errors to red for a pixel and more.\n";

// Arrows this many times their length, so that sub-pixel errors show.
constexpr double kArrowScale = 20.0;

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

bool CompareMap(const MapFile &truth, const char *name, MapError *result, char *error) {
  MapFile map;
  return Load(name, map, error) &&
         CompareWithTruth(truth.nodes, truth.level, truth.width, truth.height, truth.offsetX,
                          truth.offsetY, map.nodes, map.level, map.width, map.height,
                          map.offsetX, map.offsetY, result, error);
}

bool ParseSide(const char *text, int *side) {
  char *end;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  *side = static_cast<int>(value);
  return *text >= '0' && *text <= '9' && *end == '\0' && errno == 0 && value <= 1 << 30;
}

bool CompareField(const MapFile &truth, const char *widthText, const char *heightText,
                  const char *name, MapError *result, char *error) {
  int width, height;
  if (!ParseSide(widthText, &width) || !ParseSide(heightText, &height)) {
    std::snprintf(error, 4096, "--field needs a width and a height in pixels, not \"%.100s\" and \"%.100s\"\n",
                  widthText, heightText);
    return false;
  }
  float *field = nullptr;
  const bool compared =
      ReadDisplacementField(name, width, height, &field, error) &&
      CompareFieldWithTruth(truth.nodes, truth.level, truth.width, truth.height, truth.offsetX,
                            truth.offsetY, field, width, height, result, error);
  std::free(field);
  return compared;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const char *plotName = nullptr;
  if (argc > 1 && std::strcmp(argv[1], "--plot") == 0) {
    if (argc < 3) {
      std::fputs("pairreg_map_error: --plot needs FILE.png\n", stderr);
      return 1;
    }
    plotName = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  static char error[4096];
  if (plotName != nullptr && !CheckOutputPath(plotName, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  MapFile truth;
  if (!Load(argv[1], truth, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  const char *firstMap = nullptr;
  for (int i = 2; i < argc;) {
    const bool isField = std::strcmp(argv[i], "--field") == 0;
    if (isField && i + 3 >= argc) {
      std::fputs("pairreg_map_error: --field needs WIDTH HEIGHT FIELD.raw\n", stderr);
      return 1;
    }
    const char *name = isField ? argv[i + 3] : argv[i];
    MapError result;
    const bool compared = isField ? CompareField(truth, argv[i + 1], argv[i + 2], name, &result, error)
                                  : CompareMap(truth, name, &result, error);
    if (!compared) {
      std::fprintf(stderr, "pairreg_map_error: %s: %s", name, error);
      return 1;
    }
    std::printf("%s: rms %.3f px, p95 %.3f px, largest %.3f px over %d nodes\n", name, result.rms,
                result.p95, result.largest, result.nodes);
    if (!isField && firstMap == nullptr) firstMap = name;
    i += isField ? 4 : 1;
  }
  if (plotName != nullptr) {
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
