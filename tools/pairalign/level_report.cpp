// level_report.cpp -- prints one line per finished level (size, sweeps, correlation, time) and keeps the map.
#include "level_report.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <pairreg/refine.h>

#include "map_correlation.h"

namespace {

// What a level the refined search hands over after its sweeps holds.
std::string Handover(KeptMap kept) {
  switch (kept) {
    case KEPT_SEARCHED_MAP:
      return "refined, the search's map kept";
    case KEPT_INITIAL_MAP:
      return "refined, the initial map kept";
    default:
      return "refined";
  }
}

}  // namespace

void ReportLevel(void *userData, MapElement *map, int level, int width, int height, int offsetX,
                 int offsetY) {
  LevelReport &report = *static_cast<LevelReport *>(userData);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - report.levelStart).count();
  report.finest.Keep(map, level, width, height, offsetX, offsetY);
  // The exact search runs 4 * 2^L sweeps at map level L.
  const long sweeps =
      report.refined ? SectionSearchSweeps(&report.image, &report.reference, level) : 4L << level;
  const std::string work = sweeps == 0 ? Handover(report.kept) : std::to_string(sweeps) + " sweeps";
  std::vector<MapElement> nodes(map, map + static_cast<std::size_t>(width) * height);
  report.lines.Add([image = report.image, reference = report.reference, nodes = std::move(nodes),
                    level, width, height, work, seconds] {
    const double correlation =
        MapCorrelation(image, reference, nodes.data(), level, width, height);
    std::fprintf(stderr, "pairalign: level %d, mesh %d x %d nodes, %s, correlation %.4f, %.2f s\n",
                 level, width, height, work.c_str(), correlation, seconds);
  });
  report.Start();
}
