// stack_nodes.cpp -- reads a stack section's truth, map and mask, and marks the truth nodes its neighbours show.
#include "stack_nodes.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include <pairreg/picfile.h>

#include "truth_nodes.h"

namespace demopair {

namespace {

// Where a section is masked (a fold), no position is its own: tissue lies
// over tissue. Nodes within this distance of a masked pixel are not measured.
constexpr double kMaskBand = 16.0;

// True for anything at that path, a folder included; a stat that fails for whatever reason counts
// as absent.
bool Exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string MapPath(const StackFiles &files, const ListedSection &section) {
  return files.outdir + "/maps/" + section.name + ".map";
}

// One byte a truth node, not 0 near the section's mask; empty without one.
bool NearMask(const StackFiles &files, const ListedSection &section, const MapGrid &truth,
              std::vector<unsigned char> *near, char *error) {
  // Cleared first, since LoadSection takes an empty vector to mean that no node is near a mask.
  near->clear();
  if (section.mask.empty()) return true;
  const std::string path = files.folder + "/" + section.mask;
  int width, height;
  unsigned char *mask = ReadMaskBytes(path.c_str(), &width, &height, error);
  if (mask == nullptr) return false;
  unsigned char *nodes = TruthNodesNearMask(truth.level, truth.width, truth.height, truth.offsetX,
                                            truth.offsetY, mask, width, height, kMaskBand);
  std::free(mask);
  if (nodes == nullptr) {
    std::snprintf(error, 4096, "Out of memory for the mask %.4000s\n", path.c_str());
    return false;
  }
  // Row by row, as LoadSection indexes it: node (i, j) is at j * width + i.
  near->assign(nodes, nodes + truth.width * truth.height);
  std::free(nodes);
  return true;
}

// The truths of the nearest sections on either side of z that have one.
bool ReadNeighbourTruths(const StackFiles &files, const StackError &result, int z, std::vector<MapGrid> *truths,
                         char *error) {
  truths->clear();
  // Walks down, then up, and stops at the first section with a truth: for z = 5 with 4 missing,
  // the lower neighbour is 3. An end of the stack may give none. The statuses must already be
  // filled in by ListSections.
  for (int step : {-1, 1})
    for (int n = z + step; n >= 0 && n < result.sectionCount; n += step) {
      const StackSectionStatus status = result.sections[n].status;
      if (status != STACK_SECTION_MEASURED && status != STACK_SECTION_NO_MAP) continue;
      truths->emplace_back();
      if (!truths->back().Read(TruthPath(files.truths, files.list[n].name), error)) return false;
      break;
    }
  return true;
}

// One neighbour is enough. With no neighbours the answer is false, so a stack with a single truth
// has no seen nodes.
bool ShownBy(const std::vector<MapGrid> &truths, double sx, double sy) {
  double x, y;
  for (const MapGrid &truth : truths)
    if (truth.ImagePositionOf(sx, sy, &x, &y)) return true;
  return false;
}

}  // namespace

std::string TruthPath(const std::string &truths, const std::string &name) {
  return truths + "/truth/" + name + ".map";
}

// The truth is checked before the map, so a section lacking both counts as having no truth.
StackSectionStatus StatusOf(const StackFiles &files, const ListedSection &section) {
  if (section.missing) return STACK_SECTION_MISSING;
  if (!Exists(TruthPath(files.truths, section.name))) return STACK_SECTION_NO_TRUTH;
  return Exists(MapPath(files, section)) ? STACK_SECTION_MEASURED : STACK_SECTION_NO_MAP;
}

// Yields one pair for each truth node, row by row; unmeasurable nodes stay in with `seen` false,
// so that they can be counted.
bool LoadSection(const StackFiles &files, const StackError &result, int z, LoadedSection *section, char *error) {
  const ListedSection &listed = files.list[z];
  const std::string mapPath = MapPath(files, listed);
  MapGrid &truth = section->truth, &map = section->map;
  std::vector<MapGrid> neighbours;
  std::vector<unsigned char> nearMask;
  if (!truth.Read(TruthPath(files.truths, listed.name), error) || !map.Read(mapPath, error) ||
      !NearMask(files, listed, truth, &nearMask, error) || !ReadNeighbourTruths(files, result, z, &neighbours, error))
    return false;
  // A single row or column of nodes spans no area to take positions from.
  if (map.width < 2 || map.height < 2) {
    std::snprintf(error, 4096, "The map %.4000s has fewer than 2 x 2 nodes\n", mapPath.c_str());
    return false;
  }
  const double spacing = truth.Spacing();
  section->pairs.clear();
  for (int j = 0; j < truth.height; ++j)
    for (int i = 0; i < truth.width; ++i) {
      const MapElement &node = truth.Node(i, j);
      // Truth nodes hold specimen positions in units of the spacing: 2.5 at a spacing of 8 is
      // pixel 20.
      NodePair pair{0.0, 0.0, node.x * spacing, node.y * spacing, false};
      // Seen means valid in the truth, shown by a neighbour and away from the mask.
      pair.seen = node.c != 0 && ShownBy(neighbours, pair.truthX, pair.truthY) &&
                  (nearMask.empty() || nearMask[j * truth.width + i] == 0);
      // Asked at the truth node's image position, not by its index, as the map's grid may have
      // another spacing or size.
      map.PositionAt(truth.NodeX(i), truth.NodeY(j), &pair.mapX, &pair.mapY);
      section->pairs.push_back(pair);
    }
  return true;
}

}  // namespace demopair
