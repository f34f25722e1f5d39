// pairreg_map_error.cpp -- command-line tool: how far maps lie from the true deformation, at the true map's nodes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>

namespace {

const char kUsage[] =
    "Usage: pairreg_map_error TRUE_MAP MAP...\n"
    "For each MAP prints the root mean square and the largest distance, in pixels,\n"
    "between the reference positions that MAP and TRUE_MAP give for the positions of\n"
    "TRUE_MAP's nodes (MAP interpolated bilinearly, extrapolated beyond its grid).\n";

struct MapFile {
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  ~MapFile() { std::free(nodes); }
};

bool Load(const char *name, MapFile &map, char *error) {
  return ReadMap(name, &map.nodes, &map.level, &map.width, &map.height, &map.offsetX,
                 &map.offsetY, nullptr, nullptr, error) != 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  static char error[4096];
  MapFile truth;
  if (!Load(argv[1], truth, error)) {
    std::fprintf(stderr, "pairreg_map_error: %s", error);
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    MapFile map;
    MapError result;
    if (!Load(argv[i], map, error) ||
        !CompareWithTruth(truth.nodes, truth.level, truth.width, truth.height, truth.offsetX,
                          truth.offsetY, map.nodes, map.level, map.width, map.height, map.offsetX,
                          map.offsetY, &result, error)) {
      std::fprintf(stderr, "pairreg_map_error: %s: %s", argv[i], error);
      return 1;
    }
    std::printf("%s: rms %.3f px, largest %.3f px over %d nodes\n", argv[i], result.rms,
                result.largest, result.nodes);
  }
  return 0;
}
