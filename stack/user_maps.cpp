// user_maps.cpp -- a user's initial map refused by its name before it could mislead the pre-alignment of the whole stack.
#include "user_maps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "map_file.h"
#include "pair_checks.h"
#include "section_placement.h"

namespace {

// A map shrinking the section's area a hundredfold folds it onto a line
// or a point: no section of a series lies so on its neighbour.
constexpr double kLeastAreaRatio = 0.01;

// Whether the map keeps the section's shape enough to place it rigidly:
// its least-squares affine part must neither collapse nor mirror it.
bool KeepsShape(const FinestMap &map) {
  StackAffine rigid;
  if (!FitRigid(map.nodes.data(), map.level, map.width, map.height, map.offsetX, map.offsetY,
                &rigid))
    return false;
  double px = 0, py = 0, qx = 0, qy = 0;
  const double count = static_cast<double>(map.nodes.size());
  for (int j = 0; j < map.height; ++j)
    for (int i = 0; i < map.width; ++i) {
      const MapElement &n = map.nodes[static_cast<std::size_t>(j) * map.width + i];
      px += i, py += j, qx += n.x, qy += n.y;
    }
  px /= count, py /= count, qx /= count, qy /= count;
  double pxx = 0, pxy = 0, pyy = 0, qxpx = 0, qxpy = 0, qypx = 0, qypy = 0;
  for (int j = 0; j < map.height; ++j)
    for (int i = 0; i < map.width; ++i) {
      const MapElement &n = map.nodes[static_cast<std::size_t>(j) * map.width + i];
      const double u = i - px, v = j - py, x = n.x - qx, y = n.y - qy;
      pxx += u * u, pxy += u * v, pyy += v * v;
      qxpx += x * u, qxpy += x * v, qypx += y * u, qypy += y * v;
    }
  // The affine part is the cross-covariance over the nodes' own covariance.
  const double areaRatio = (qxpx * qypy - qxpy * qypx) / (pxx * pyy - pxy * pxy);
  return areaRatio >= kLeastAreaRatio;
}

std::string CheckUserMap(const std::string &path, const StackSectionFile &a) {
  FinestMap map;
  std::string problem = ReadMapFile(path, &map);
  if (!problem.empty()) return problem;
  problem = CheckInitialMap(map.width, map.height);
  if (problem.empty()) problem = CheckInitialMapReach(map.level, map.offsetX, map.offsetY);
  if (problem.empty())
    problem = CheckInitialMapNodes(map.nodes.data(), map.level, map.width, map.height,
                                   map.offsetX, map.offsetY, std::max(a.width, a.height));
  if (problem.empty() && !KeepsShape(map))
    problem = "the initial map is degenerate: it collapses or mirrors " + a.entry.image;
  return problem.empty() ? "" : path + ": " + problem;
}

}  // namespace

std::string UserInitialMap(const std::string &initialDir, const StackSectionFile &a,
                           const StackSectionFile &b) {
  if (initialDir.empty()) return "";
  const std::string path = initialDir + "/" + PairName(a, b) + ".map";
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
  for (const NeighbourPair &pair : pairs) {
    const std::string path = UserInitialMap(initialDir, sections[pair.a], sections[pair.b]);
    if (path.empty()) continue;
    const std::string problem = CheckUserMap(path, sections[pair.a]);
    if (!problem.empty()) return problem;
  }
  return "";
}
