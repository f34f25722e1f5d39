// stack_error.cpp -- measures a stack's maps against a demo stack's truths after the one smooth map all sections share.
#include <pairreg/demostack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "adjacent_error.h"
#include "affine_fit.h"
#include "composite_truths.h"
#include "section_list.h"
#include "shared_map.h"
#include "smooth_fit.h"
#include "stack_nodes.h"
#include "truth_nodes.h"

namespace {

using demopair::LoadedSection;
using demopair::ListedSection;
using demopair::NodePair;
using demopair::StackFiles;

// Calls `use` with each measured section's loaded nodes, in z order.
template <typename Use>
bool ForEachMeasured(const StackFiles &files, const StackError &result, Use use, char *error) {
  // One buffer serves the whole walk, so `use` sees a section only until it returns. What it wants
  // to keep it must copy or swap out, as MeasureAdjacent does.
  LoadedSection section;
  for (int z = 0; z < result.sectionCount; ++z) {
    if (result.sections[z].status != STACK_SECTION_MEASURED) continue;
    if (!demopair::LoadSection(files, result, z, &section, error)) return false;
    use(z, section);
  }
  return true;
}

// Fits A, the affine map from map positions to truth positions, to the seen nodes of all measured
// sections pooled. No section gets a fit of its own, which would absorb the very error to be
// measured.
bool FitShared(const StackFiles &files, const StackError &result, double affine[6], char *error) {
  demopair::AffineFit fit;
  const auto add = [&](int, const LoadedSection &section) {
    for (const NodePair &p : section.pairs)
      if (p.seen) fit.Add(p.mapX, p.mapY, p.truthX, p.truthY);
  };
  if (!ForEachMeasured(files, result, add, error)) return false;
  if (fit.Solve(affine)) return true;
  std::snprintf(error, 4096, "The maps' nodes do not fix an affine map (all on one line)\n");
  return false;
}

// What the shared map leaves between a node's frame and specimen positions.
void ErrorAfter(const demopair::SharedMap &shared, const NodePair &p, double *ex, double *ey) {
  // Shared position minus truth: (105, 50) against a truth of (102, 54) leaves the error (3, -4),
  // a distance of 5.
  shared.At(p.mapX, p.mapY, ex, ey);
  *ex -= p.truthX;
  *ey -= p.truthY;
}

// As many terms as a sixteenth of a section's nodes: enough for a shared
// bend of a few waves over a large section, none on a small one, where
// they could follow one section's own error.
int BendDegree(int nodesPerSection) {
  // Degree d has (d + 1)(d + 2) / 2 terms, and the loop tests the next degree before taking it.
  // With 100 nodes, degree 2 needs 6 * 16 = 96 and passes, degree 3 needs 160 and fails, so the
  // result is 2. Below 48 nodes B stays a constant.
  int degree = 0;
  while (degree < demopair::kMostSmoothDegree && (degree + 2) * (degree + 3) / 2 * 16 <= nodesPerSection)
    ++degree;
  return degree;
}

// B, fitted to minus what A leaves, over the box of the map positions.
bool FitBend(const StackFiles &files, const StackError &result, std::unique_ptr<demopair::SmoothFit> *bend,
             char *error) {
  // An inside-out box, so that the first seen node sets all four sides.
  double box[4] = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  // Counts unseen nodes too: the degree follows the size of the sections' grids, not how much of
  // them could be measured.
  std::size_t nodes = 0;
  const auto measureBox = [&](int, const LoadedSection &section) {
    nodes += section.pairs.size();
    for (const NodePair &p : section.pairs) {
      if (!p.seen) continue;
      box[0] = std::min(box[0], p.mapX), box[1] = std::min(box[1], p.mapY);
      box[2] = std::max(box[2], p.mapX), box[3] = std::max(box[3], p.mapY);
    }
  };
  if (!ForEachMeasured(files, result, measureBox, error)) return false;
  *bend = std::make_unique<demopair::SmoothFit>(BendDegree(nodes / result.measured), box[0], box[1], box[2], box[3]);
  // The second walk measures against A alone, as B does not exist yet. The errors go in negated so
  // that adding B cancels them: where A leaves +3 in x, B is fitted to -3.
  const demopair::SharedMap affineOnly{result.affine, nullptr};
  const auto add = [&](int, const LoadedSection &section) {
    for (const NodePair &p : section.pairs) {
      if (!p.seen) continue;
      double ex, ey;
      ErrorAfter(affineOnly, p, &ex, &ey);
      (*bend)->Add(p.mapX, p.mapY, -ex, -ey);
    }
  };
  // The box has to be complete before the first Add, because it fixes the scaling of the basis;
  // hence two walks over the sections instead of one.
  if (!ForEachMeasured(files, result, add, error)) return false;
  if ((*bend)->Solve()) return true;
  std::snprintf(error, 4096, "The maps' nodes do not fix a smooth shared map (too few nodes)\n");
  return false;
}

// Each section's distances after A + B, its mean error vector, and every distance for the whole.
bool MeasureSections(const StackFiles &files, const demopair::SmoothFit &bend, StackError *result,
                     std::vector<double> *all, char *error) {
  const demopair::SharedMap shared{result->affine, &bend};
  // The length of B's own displacement at each seen node of the stack, summarised below as the
  // bend's rms and largest value.
  std::vector<double> bends;
  const auto measure = [&](int z, const LoadedSection &loaded) {
    StackSectionError &section = result->sections[z];
    std::vector<double> distances;
    int unseen = 0;
    double sumX = 0.0, sumY = 0.0;
    for (const NodePair &p : loaded.pairs) {
      if (!p.seen) {
        ++unseen;
        continue;
      }
      double ex, ey, bx, by;
      ErrorAfter(shared, p, &ex, &ey);
      bend.At(p.mapX, p.mapY, &bx, &by);
      bends.push_back(std::hypot(bx, by));
      sumX += ex;
      sumY += ey;
      distances.push_back(std::hypot(ex, ey));
    }
    // Copied here because the vector is moved away at the end of the lambda; the count for the
    // means is also taken before that.
    all->insert(all->end(), distances.begin(), distances.end());
    // At least 1, so that a section without a seen node gets the mean (0, 0) and not 0 / 0.
    const double seen = std::max<std::size_t>(1, distances.size());
    // The mean keeps signs: errors of +3 and -3 average to 0 though each is 3 long. It tells how
    // far the section is displaced as a whole, which MeasureDrift compares between sections.
    section.meanX = sumX / seen;
    section.meanY = sumY / seen;
    demopair::SummariseDistances(std::move(distances), unseen, &section.error);
  };
  if (!ForEachMeasured(files, *result, measure, error)) return false;
  MapError bendError;
  demopair::SummariseDistances(std::move(bends), 0, &bendError);
  result->bendRms = bendError.rms;
  result->bendLargest = bendError.largest;
  return true;
}

// Each measured section against the previous one, and every pair's distances for the whole.
bool MeasureAdjacent(const StackFiles &files, const demopair::SmoothFit &bend, StackError *result, char *error) {
  const demopair::SharedMap shared{result->affine, &bend};
  std::vector<double> all;
  LoadedSection previous;
  // The last measured section, not simply z - 1: if 3 and 5 are measured and 4 is missing, 5 is
  // compared with 3. The first measured section keeps -1 and has no pair.
  int previousZ = -1;
  // Below any rms, so that even a pair with rms 0 can become the worst; on a tie the earlier pair
  // stays.
  double worst = -1.0;
  const auto measure = [&](int z, LoadedSection &loaded) {
    StackSectionError &section = result->sections[z];
    section.adjacentTo = previousZ;
    if (previousZ >= 0) {
      std::vector<double> distances;
      demopair::AdjacentDistances(previous, loaded, shared, &distances);
      all.insert(all.end(), distances.begin(), distances.end());
      // Without common nodes `adjacent` keeps the zeros from calloc, and its node count of 0 keeps
      // the pair out of the count and the worst below.
      if (!distances.empty()) demopair::SummariseDistances(std::move(distances), 0, &section.adjacent);
      result->adjacentPairs += section.adjacent.nodes > 0;
      if (section.adjacent.nodes > 0 && section.adjacent.rms > worst) {
        worst = section.adjacent.rms;
        result->adjacentWorst = z;
      }
    }
    // Keeps this section for the next call without copying its nodes; the walk loads the next
    // section over the older one. This is why the lambda takes a non-const reference.
    std::swap(previous, loaded);
    previousZ = z;
  };
  if (!ForEachMeasured(files, *result, measure, error)) return false;
  if (!all.empty()) demopair::SummariseDistances(std::move(all), 0, &result->adjacent);
  return true;
}

// Compares mean errors with those of the first measured section. Means of 0, 5 and 2 along x give
// a largest drift of 5 but 2 from first to last. `last` is not null here, since ListSections has
// required a measured section.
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

// Describes A only; the bend is reported through bendRms and bendLargest.
void DescribeShared(StackError *result) {
  const demopair::AffineShape shape = demopair::InverseShape(result->affine);
  result->scaleLargest = shape.scaleLargest;
  result->scaleSmallest = shape.scaleSmallest;
  result->shearDegrees = shape.shearDegrees;
  result->rotationDegrees = shape.rotationDegrees;
  result->mirrored = shape.mirrored ? 1 : 0;
}

// Lists the sections with their status; false when nothing can be measured.
bool ListSections(const StackFiles &files, StackError *result, char *error) {
  const std::vector<ListedSection> &list = files.list;
  result->sectionCount = static_cast<int>(list.size());
  // Zeroed, because counts and summaries are left untouched where nothing is measured. The extra
  // element keeps the request above zero bytes for an empty list, so null can only mean a failed
  // allocation.
  result->sections = static_cast<StackSectionError *>(std::calloc(list.size() + 1, sizeof(StackSectionError)));
  if (result->sections == nullptr) {
    std::snprintf(error, 4096, "Out of memory for %zu sections\n", list.size());
    return false;
  }
  result->adjacentWorst = -1;
  int truths = 0;
  for (const ListedSection &listed : list) {
    // Indexed by the listed z, while the walks use z as the position in files.list, so the two
    // must agree.
    StackSectionError &section = result->sections[listed.z];
    section.z = listed.z;
    std::snprintf(section.name, sizeof section.name, "%s", listed.missing ? "missing" : listed.name.c_str());
    section.status = demopair::StatusOf(files, listed);
    section.adjacentTo = -1;
    truths += section.status == STACK_SECTION_MEASURED || section.status == STACK_SECTION_NO_MAP;
    result->measured += section.status == STACK_SECTION_MEASURED;
  }
  if (truths == 0) {
    std::snprintf(error, 4096, "No section of %.4000s has a truth in its truth folder\n", files.folder.c_str());
  } else if (result->measured == 0) {
    std::snprintf(error, 4096, "No section with a truth has a map in %.4000s/maps\n", files.outdir.c_str());
  }
  return result->measured > 0;
}

// The order matters: the statuses select the sections to walk, B is fitted to what A leaves, and
// the distances need both. Each stage loads the sections from disk again, five walks in all, so
// that the nodes of no more than two sections are held at once.
bool Measure(const StackFiles &files, StackError *result, char *error) {
  if (!ListSections(files, result, error) || !FitShared(files, *result, result->affine, error)) return false;
  std::unique_ptr<demopair::SmoothFit> bend;
  std::vector<double> all;
  if (!FitBend(files, *result, &bend, error) || !MeasureSections(files, *bend, result, &all, error) ||
      !MeasureAdjacent(files, *bend, result, error))
    return false;
  int unseen = 0;
  for (int z = 0; z < result->sectionCount; ++z)
    if (result->sections[z].status == STACK_SECTION_MEASURED) unseen += result->sections[z].error.leftOut;
  demopair::SummariseDistances(std::move(all), unseen, &result->whole);
  MeasureDrift(result);
  DescribeShared(result);
  return true;
}

// Truths come from the stack's own folder unless the caller replaces files.truths afterwards.
bool ReadFiles(const char *folder, const char *outdir, StackFiles *files, char *error) {
  *files = StackFiles{folder, folder, outdir, {}};
  return demopair::ReadSectionList(files->folder + "/sections.lst", &files->list, error);
}

}  // namespace

// On success the caller owns result->sections and releases it with FreeStackError. `result` is
// overwritten unread, so an earlier result must be freed before it is reused.
extern "C" int MeasureStackError(const char *folder, const char *outdir, StackError *result, char *error) {
  *result = StackError{};
  StackFiles files;
  if (ReadFiles(folder, outdir, &files, error) && Measure(files, result, error)) return 1;
  FreeStackError(result);
  return 0;
}

extern "C" int MeasureStackErrorAgainst(const char *folder, const char *outdir, const char *against,
                                        StackError *result, char *error) {
  *result = StackError{};
  StackFiles files;
  demopair::CompositeTruths composite;
  if (ReadFiles(folder, outdir, &files, error) && composite.Write(files, against, error)) {
    // Set before Measure, whose statuses and loads both look for truths there. `composite` stays
    // in scope until the last walk has read them.
    files.truths = composite.Folder();
    if (Measure(files, result, error)) return 1;
  }
  FreeStackError(result);
  return 0;
}

// Frees the array but not `result` itself. The null pointer makes a second call harmless; the
// other figures keep their values.
extern "C" void FreeStackError(StackError *result) {
  std::free(result->sections);
  result->sections = nullptr;
  result->sectionCount = 0;
}
