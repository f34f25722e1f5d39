// stack_error.cpp -- measures a stack's maps against a demo stack's truths after the one smooth map all sections share.
#include <pairreg/demostack.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pairreg/picfile.h>

#include "affine_fit.h"
#include "section_list.h"
#include "smooth_fit.h"
#include "truth_nodes.h"

namespace {

using demopair::ListedSection;

// A truth node's stack-frame position (from the map) and specimen position (from the truth), pixels.
struct NodePair {
  double mapX, mapY, truthX, truthY;
  bool seen;  // another section shows its specimen position too
};

struct Grid {
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  ~Grid() { std::free(nodes); }
  bool Read(const std::string &path, char *error) {
    return ReadMap(path.c_str(), &nodes, &level, &width, &height, &offsetX, &offsetY, nullptr,
                   nullptr, error) != 0;
  }
};

bool Exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

struct Paths {
  std::string truth, map, mask;
};

Paths PathsOf(const std::string &folder, const std::string &outdir, const ListedSection &section) {
  return {folder + "/truth/" + section.name + ".map", outdir + "/maps/" + section.name + ".map",
          section.mask.empty() ? "" : folder + "/" + section.mask};
}

// Where a section is masked (a fold), no position is its own: tissue lies
// over tissue. Nodes within this distance of a masked pixel are not measured.
constexpr double kMaskBand = 16.0;

// One byte a truth node, not 0 near the section's mask; empty without one.
bool NearMask(const Paths &paths, const Grid &truth, std::vector<unsigned char> *near, char *error) {
  near->clear();
  if (paths.mask.empty()) return true;
  int width, height;
  unsigned char *mask = ReadMaskBytes(paths.mask.c_str(), &width, &height, error);
  if (mask == nullptr) return false;
  unsigned char *nodes = TruthNodesNearMask(truth.level, truth.width, truth.height, truth.offsetX,
                                            truth.offsetY, mask, width, height, kMaskBand);
  std::free(mask);
  if (nodes == nullptr) {
    std::snprintf(error, 4096, "Out of memory for the mask %.4000s\n", paths.mask.c_str());
    return false;
  }
  near->assign(nodes, nodes + truth.width * truth.height);
  std::free(nodes);
  return true;
}

// Whether the image whose truth is `grid` shows the specimen position
// (sx, sy): Newton's method on the truth's bilinear map finds the pixel,
// which must lie within the nodes' reach.
bool Shows(const Grid &grid, double sx, double sy) {
  const double spacing = std::ldexp(1.0, grid.level);
  const double right = (grid.width - 1 + grid.offsetX) * spacing;
  const double bottom = (grid.height - 1 + grid.offsetY) * spacing;
  double x = right / 2, y = bottom / 2;
  for (int step = 0; step < 50; ++step) {
    double fx, fy, ax, ay, bx, by;
    MapPositionAt(grid.nodes, grid.level, grid.width, grid.height, grid.offsetX, grid.offsetY, x, y, &fx, &fy);
    MapPositionAt(grid.nodes, grid.level, grid.width, grid.height, grid.offsetX, grid.offsetY, x + 1, y, &ax, &ay);
    MapPositionAt(grid.nodes, grid.level, grid.width, grid.height, grid.offsetX, grid.offsetY, x, y + 1, &bx, &by);
    const double j11 = ax - fx, j21 = ay - fy, j12 = bx - fx, j22 = by - fy;
    const double det = j11 * j22 - j12 * j21;
    if (!(std::fabs(det) > 1e-12)) return false;
    const double rx = sx - fx, ry = sy - fy;
    const double dx = (j22 * rx - j12 * ry) / det, dy = (-j21 * rx + j11 * ry) / det;
    x += dx;
    y += dy;
    if (std::fabs(dx) + std::fabs(dy) < 1e-4) break;
  }
  return x >= 0 && y >= 0 && x <= right && y <= bottom;
}

// Only what another section shows can be aligned: a node counts when the
// nearest sections with a truth on either side show it too.
bool ReadNodePairs(const Paths &paths, const std::vector<std::string> &neighbourTruths,
                   std::vector<NodePair> *pairs, char *error) {
  Grid truth, map;
  if (!truth.Read(paths.truth, error) || !map.Read(paths.map, error)) return false;
  std::vector<unsigned char> nearMask;
  if (!NearMask(paths, truth, &nearMask, error)) return false;
  std::vector<Grid> neighbours(neighbourTruths.size());
  for (std::size_t n = 0; n < neighbours.size(); ++n)
    if (!neighbours[n].Read(neighbourTruths[n], error)) return false;
  if (map.width < 2 || map.height < 2) {
    std::snprintf(error, 4096, "The map %.4000s has fewer than 2 x 2 nodes\n", paths.map.c_str());
    return false;
  }
  const double spacing = std::ldexp(1.0, truth.level);
  pairs->clear();
  for (int j = 0; j < truth.height; ++j)
    for (int i = 0; i < truth.width; ++i) {
      const MapElement &node = truth.nodes[j * truth.width + i];
      NodePair pair{0.0, 0.0, node.x * spacing, node.y * spacing, false};
      for (const Grid &neighbour : neighbours) pair.seen |= Shows(neighbour, pair.truthX, pair.truthY);
      if (!nearMask.empty() && nearMask[j * truth.width + i]) pair.seen = false;
      MapPositionAt(map.nodes, map.level, map.width, map.height, map.offsetX, map.offsetY,
                    (i + truth.offsetX) * spacing, (j + truth.offsetY) * spacing, &pair.mapX, &pair.mapY);
      pairs->push_back(pair);
    }
  return true;
}

// The truths of the nearest sections on either side of z that have one.
std::vector<std::string> NeighbourTruths(const std::string &folder, const std::vector<ListedSection> &list,
                                         const StackError &result, int z) {
  std::vector<std::string> truths;
  for (int step : {-1, 1})
    for (int n = z + step; n >= 0 && n < result.sectionCount; n += step) {
      const StackSectionStatus status = result.sections[n].status;
      if (status != STACK_SECTION_MEASURED && status != STACK_SECTION_NO_MAP) continue;
      truths.push_back(folder + "/truth/" + list[n].name + ".map");
      break;
    }
  return truths;
}

StackSectionStatus StatusOf(const ListedSection &section, const Paths &paths) {
  if (section.missing) return STACK_SECTION_MISSING;
  if (!Exists(paths.truth)) return STACK_SECTION_NO_TRUTH;
  return Exists(paths.map) ? STACK_SECTION_MEASURED : STACK_SECTION_NO_MAP;
}

bool FitShared(const std::string &folder, const std::string &outdir,
               const std::vector<ListedSection> &list, const StackError &result, double affine[6],
               char *error) {
  demopair::AffineFit fit;
  std::vector<NodePair> pairs;
  for (int z = 0; z < result.sectionCount; ++z) {
    if (result.sections[z].status != STACK_SECTION_MEASURED) continue;
    if (!ReadNodePairs(PathsOf(folder, outdir, list[z]), NeighbourTruths(folder, list, result, z),
                       &pairs, error))
      return false;
    for (const NodePair &p : pairs)
      if (p.seen) fit.Add(p.mapX, p.mapY, p.truthX, p.truthY);
  }
  if (fit.Solve(affine)) return true;
  std::snprintf(error, 4096, "The maps' nodes do not fix an affine map (all on one line)\n");
  return false;
}

void AfterAffine(const double *a, const NodePair &p, double *ex, double *ey) {
  *ex = a[0] * p.mapX + a[1] * p.mapY + a[2] - p.truthX;
  *ey = a[3] * p.mapX + a[4] * p.mapY + a[5] - p.truthY;
}

// As many terms as a sixteenth of a section's nodes: enough for a shared
// bend of a few waves over a large section, none on a small one, where
// they could follow one section's own error.
int BendDegree(int nodesPerSection) {
  int degree = 0;
  while (degree < demopair::kMostSmoothDegree && (degree + 2) * (degree + 3) / 2 * 16 <= nodesPerSection)
    ++degree;
  return degree;
}

// B, fitted to minus what A leaves, over the box of the map positions.
bool FitBend(const std::string &folder, const std::string &outdir,
             const std::vector<ListedSection> &list, const StackError &result,
             std::unique_ptr<demopair::SmoothFit> *bend, char *error) {
  double box[4] = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  std::vector<NodePair> pairs;
  std::size_t nodes = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1)
      *bend = std::make_unique<demopair::SmoothFit>(BendDegree(nodes / result.measured), box[0],
                                                    box[1], box[2], box[3]);
    for (int z = 0; z < result.sectionCount; ++z) {
      if (result.sections[z].status != STACK_SECTION_MEASURED) continue;
      if (!ReadNodePairs(PathsOf(folder, outdir, list[z]), NeighbourTruths(folder, list, result, z),
                         &pairs, error))
        return false;
      if (pass == 0) nodes += pairs.size();
      for (const NodePair &p : pairs) {
        if (!p.seen) continue;
        box[0] = std::min(box[0], p.mapX), box[1] = std::min(box[1], p.mapY);
        box[2] = std::max(box[2], p.mapX), box[3] = std::max(box[3], p.mapY);
        double ex, ey;
        AfterAffine(result.affine, p, &ex, &ey);
        if (pass == 1) (*bend)->Add(p.mapX, p.mapY, -ex, -ey);
      }
    }
  }
  if ((*bend)->Solve()) return true;
  std::snprintf(error, 4096, "The maps' nodes do not fix a smooth shared map (too few nodes)\n");
  return false;
}

// Each section's distances after A + B, its mean error vector, and every distance for the whole.
bool MeasureSections(const std::string &folder, const std::string &outdir,
                     const std::vector<ListedSection> &list, const demopair::SmoothFit &bend,
                     StackError *result, std::vector<double> *all, char *error) {
  std::vector<NodePair> pairs;
  std::vector<double> bends;
  for (int z = 0; z < result->sectionCount; ++z) {
    StackSectionError &section = result->sections[z];
    if (section.status != STACK_SECTION_MEASURED) continue;
    if (!ReadNodePairs(PathsOf(folder, outdir, list[z]), NeighbourTruths(folder, list, *result, z),
                       &pairs, error))
      return false;
    std::vector<double> distances;
    int unseen = 0;
    double sumX = 0.0, sumY = 0.0;
    for (const NodePair &p : pairs) {
      if (!p.seen) {
        ++unseen;
        continue;
      }
      double ex, ey, bx, by;
      AfterAffine(result->affine, p, &ex, &ey);
      bend.At(p.mapX, p.mapY, &bx, &by);
      bends.push_back(std::hypot(bx, by));
      ex += bx;
      ey += by;
      sumX += ex;
      sumY += ey;
      distances.push_back(std::hypot(ex, ey));
    }
    all->insert(all->end(), distances.begin(), distances.end());
    const double seen = std::max<std::size_t>(1, distances.size());
    section.meanX = sumX / seen;
    section.meanY = sumY / seen;
    demopair::SummariseDistances(std::move(distances), unseen, &section.error);
  }
  MapError bendError;
  demopair::SummariseDistances(std::move(bends), 0, &bendError);
  result->bendRms = bendError.rms;
  result->bendLargest = bendError.largest;
  return true;
}

void MeasureDrift(StackError *result) {
  const StackSectionError *first = nullptr, *last = nullptr;
  for (int z = 0; z < result->sectionCount; ++z) {
    const StackSectionError &section = result->sections[z];
    if (section.status != STACK_SECTION_MEASURED) continue;
    if (first == nullptr) first = &section;
    last = &section;
    const double from = std::hypot(section.meanX - first->meanX, section.meanY - first->meanY);
    if (from > result->driftLargest) result->driftLargest = from;
  }
  result->driftFirstLast = std::hypot(last->meanX - first->meanX, last->meanY - first->meanY);
}

void DescribeShared(StackError *result) {
  const demopair::AffineShape shape = demopair::InverseShape(result->affine);
  result->scaleLargest = shape.scaleLargest;
  result->scaleSmallest = shape.scaleSmallest;
  result->shearDegrees = shape.shearDegrees;
  result->rotationDegrees = shape.rotationDegrees;
  result->mirrored = shape.mirrored ? 1 : 0;
}

// Lists the sections with their status; false when nothing can be measured.
bool ListSections(const std::string &folder, const std::string &outdir,
                  const std::vector<ListedSection> &list, StackError *result, char *error) {
  result->sectionCount = static_cast<int>(list.size());
  result->sections = static_cast<StackSectionError *>(std::calloc(list.size() + 1, sizeof(StackSectionError)));
  if (result->sections == nullptr) {
    std::snprintf(error, 4096, "Out of memory for %zu sections\n", list.size());
    return false;
  }
  int truths = 0;
  for (const ListedSection &listed : list) {
    StackSectionError &section = result->sections[listed.z];
    section.z = listed.z;
    std::snprintf(section.name, sizeof section.name, "%s", listed.missing ? "missing" : listed.name.c_str());
    section.status = StatusOf(listed, PathsOf(folder, outdir, listed));
    truths += section.status == STACK_SECTION_MEASURED || section.status == STACK_SECTION_NO_MAP;
    result->measured += section.status == STACK_SECTION_MEASURED;
  }
  if (truths == 0) {
    std::snprintf(error, 4096, "No section of %.4000s has a truth in its truth folder\n", folder.c_str());
  } else if (result->measured == 0) {
    std::snprintf(error, 4096, "No section with a truth has a map in %.4000s/maps\n", outdir.c_str());
  }
  return result->measured > 0;
}

bool Measure(const std::string &folder, const std::string &outdir, StackError *result, char *error) {
  std::vector<ListedSection> list;
  if (!demopair::ReadSectionList(folder + "/sections.lst", &list, error) ||
      !ListSections(folder, outdir, list, result, error) ||
      !FitShared(folder, outdir, list, *result, result->affine, error))
    return false;
  std::unique_ptr<demopair::SmoothFit> bend;
  std::vector<double> all;
  if (!FitBend(folder, outdir, list, *result, &bend, error) ||
      !MeasureSections(folder, outdir, list, *bend, result, &all, error))
    return false;
  int unseen = 0;
  for (int z = 0; z < result->sectionCount; ++z)
    if (result->sections[z].status == STACK_SECTION_MEASURED) unseen += result->sections[z].error.leftOut;
  demopair::SummariseDistances(std::move(all), unseen, &result->whole);
  MeasureDrift(result);
  DescribeShared(result);
  return true;
}

}  // namespace

extern "C" int MeasureStackError(const char *folder, const char *outdir, StackError *result, char *error) {
  *result = StackError{};
  if (Measure(folder, outdir, result, error)) return 1;
  FreeStackError(result);
  return 0;
}

extern "C" void FreeStackError(StackError *result) {
  std::free(result->sections);
  result->sections = nullptr;
  result->sectionCount = 0;
}
