// user_maps.cpp -- a user's initial map refused by its name before it could mislead the pre-alignment of the whole stack.
#include "user_maps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "map_file.h"
#include "pair_checks.h"

namespace {

// Returns at the first problem: the map is read first because the later checks work on its nodes,
// and the mirror test runs only on a map already found usable.
std::string CheckUserMap(const std::string &path, const StackSectionFile &a) {
  FinestMap map;
  std::string problem = ReadMapFile(path, &map);
  if (!problem.empty()) return problem;
  // The longer side of the pair's first section is the extent given to the check: 4000 for one of
  // 4000 x 3000.
  problem = CheckUsableInitialMap(map.nodes.data(), map.level, map.width, map.height, map.offsetX,
                                  map.offsetY, std::max(a.width, a.height));
  // A rigid placement cannot mirror a section, so a mirroring map would
  // mislead the whole stack's pre-alignment.
  if (problem.empty() && MapAreaRatio(map.nodes.data(), map.width, map.height) < 0)
    problem = "the initial map is degenerate: it mirrors " + a.entry.image;
  // The path is put in front here, so the messages above need not name the map; a read problem is
  // returned as it came.
  return problem.empty() ? "" : path + ": " + problem;
}

}  // namespace

std::string UserInitialMap(const std::string &initialDir, const StackSectionFile &a,
                           const StackSectionFile &b) {
  if (initialDir.empty()) return "";
  const std::string path = initialDir + "/" + PairName(a, b) + ".map";
  // F_OK asks only whether the path exists. A map that is there but cannot be read still comes
  // back, so that CheckUserMap reports it instead of the pair silently going without.
  return access(path.c_str(), F_OK) == 0 ? path : "";
}

std::string CheckUserInitialMaps(const std::string &initialDir,
                                 const std::vector<StackSectionFile> &sections,
                                 const std::vector<NeighbourPair> &pairs) {
  if (initialDir.empty()) return "";
  struct stat info;
  if (stat(initialDir.c_str(), &info) != 0)
    return "cannot read initial maps from " + initialDir + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode))
    return "cannot read initial maps from " + initialDir + ": it is not a folder";
  // A pair without a map is passed over, and the first bad map ends the check. Each pair's a and b
  // must be valid indices into `sections`.
  for (const NeighbourPair &pair : pairs) {
    const std::string path = UserInitialMap(initialDir, sections[pair.a], sections[pair.b]);
    if (path.empty()) continue;
    const std::string problem = CheckUserMap(path, sections[pair.a]);
    if (!problem.empty()) return problem;
  }
  return "";
}
