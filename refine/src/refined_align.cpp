// refined_align.cpp -- RefinedAlign: the mesh search down to level 7, the hand-off to level 6, and its Gauss-Newton refinement.
#include <pairreg/refine.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "float_plane.h"
#include "host_evaluator.h"
#include "image_pyramid.h"
#include "map_mesh.h"
#include "level_constants.h"
#include "mesh_alignment.h"
#include "mesh_refinement.h"
#include "pair_correlation.h"
#include "refined_align.h"
#include "refinement_images.h"
#include "section_plane.h"
#include "spline_map.h"
#include "worker_pool.h"

namespace pairreg {

namespace {

// Smoothing that keeps the structures of a 64-pixel cell but quiets the
// noise and the fine grain that differ between consecutive sections.
constexpr float kSmoothingSigma = 1.0f;
// The search only needs to bring the mesh into the refinement's reach: on
// meshes of 2 cells a side and more half the fixed search's sweeps do that
// as well as all of them, and from 16 cells on a quarter does (the
// refinement starts at a quarter of the resolution, where its smoothing
// reaches four times as far). A one-cell level of a small pair keeps every
// sweep: it decides whether a large deformation is found at all.
constexpr float kCoarseSweepFactor = 0.5f;
// A search that starts at level kShallowFinishFrom or above hands its map
// over from level kShallowFinish: the refinement's quarter-resolution
// stage reaches as far as the level below would, at a fraction of its cost.
constexpr int kShallowFinishFrom = 10;
constexpr int kShallowFinish = 8;
constexpr int kCoarseSweepFactorFromCells = 2;
constexpr float kFineSweepFactor = 0.25f;
constexpr int kFineSweepFactorFromCells = 16;
constexpr int kCellPixels = 64;
constexpr int kFullResolutionPasses = 2;
// The refinement starts at a quarter of the resolution on pairs of at
// least kQuarterFrom pixels a side, else at half.
constexpr int kQuarterFrom = 256;
// What bending reaching into a defect keeps of its strength, and the
// pixels of it that mark tissue parted across the defect.
constexpr double kDefectBending = 0.05;
constexpr double kDefectTension = 1.0;
constexpr double kOneCellPull = 0.01;
// A one-cell mesh has no bending term: its eight coordinates are held by the
// cell's pixels alone, some four hundred independent samples at the
// smoothing's scale. Where the sections barely match, a descent on them fits
// their differences as readily as what they share, and a better correlation
// says little: on 64-pixel demo pairs (seeds 1 to 48, easy and consecutive
// sections) refined maps that correlated below this lay further from the
// truth than the search's about as often as nearer, by up to 10 pixels, and
// those above it were nearer every time.
constexpr double kOneCellMatchedCorrelation = 0.6;
// The search's best over many maps of a one-cell pair reaches this much by
// chance: between unrelated 64-pixel sections it stays below nine times in
// ten. A map it found that correlates no better is as likely off as on the
// truth, and then lies further from it than the caller's start as often.
constexpr float kOneCellChanceCorrelation = 0.3f;

// The search RefinedAlign runs before it refines; masks, when given,
// travel in the aux buffers. It starts at `coarsest`, and a pair whose
// shorter side is one cell is searched at level 6, as a 64-pixel pair is.
SearchOptions RefinedSearchOptions(bool masks, int coarsest, bool rectangles = false) {
  SearchOptions options;
  options.auxMasks = masks;
  options.rectangles = rectangles;
  options.coarsestLevel = coarsest;
  options.finestLevel = coarsest >= kShallowFinishFrom ? kShallowFinish : std::min(7, coarsest);
  options.sweepFactor = kCoarseSweepFactor;
  // Where many levels follow the one-cell top, they refine its coarse
  // placement, and it too takes half the sweeps.
  options.sweepFactorFromCells = coarsest >= kShallowFinishFrom ? 1 : kCoarseSweepFactorFromCells;
  options.fineSweepFactor = kFineSweepFactor;
  options.fineSweepFactorFromCells = kFineSweepFactorFromCells;
  return options;
}

// The last map the search hands over, passed on to the caller's callback.
struct SearchedMap {
  MapUpdateCallback callback;
  void *userData;
  std::vector<MapElement> nodes;
  int level = 0, width = 0, height = 0;
};

void KeepAndForward(void *context, MapElement *map, int level, int width, int height,
                    int offsetX, int offsetY) {
  SearchedMap &kept = *static_cast<SearchedMap *>(context);
  kept.nodes.assign(map, map + static_cast<std::size_t>(width) * height);
  kept.level = level;
  kept.width = width;
  kept.height = height;
  // Level 6 is handed over once, refined.
  if (level > 6) kept.callback(kept.userData, map, level, width, height, offsetX, offsetY);
}

// The pair the refinement fits: on a canvas, the moving image cut to the
// cells that cover it and the reference to its own size, so that no pass
// works over padding and the reference's edge is where its pixels end.
struct RefinementPair {
  PlaneView image, reference;
  int imageWidth, imageHeight;  // the image's own pixels within its plane
  std::function<bool()> shouldStop = {};  // see RefinementSettings
};

RefinementImages SmoothedImages(const PlaneView &image, const PlaneView &reference,
                                int imageWidth, int imageHeight, WorkerPool &pool) {
  RefinementImages images = SmoothedPair(image, reference, kSmoothingSigma, &pool);
  images.extentWidth = imageWidth;
  images.extentHeight = imageHeight;
  return images;
}

bool OneCell(const RefinementPair &pair) {
  return pair.image.width == kCellPixels && pair.image.height == kCellPixels;
}

// The same mesh in pixels `factor` times as large.
PixelMesh Rescaled(PixelMesh mesh, double factor) {
  mesh.spacing = static_cast<int>(mesh.spacing * factor);
  for (double &v : mesh.x) v *= factor;
  for (double &v : mesh.y) v *= factor;
  return mesh;
}

// The pair at half the resolution, holding its planes.
struct HalvedPair {
  OwnedPlane image, reference;
  int imageWidth, imageHeight;
  RefinementPair View() const {
    return {image.View(), reference.View(), imageWidth, imageHeight};
  }
};

HalvedPair Halved(const RefinementPair &pair) {
  return {HalfResolution(pair.image), HalfResolution(pair.reference), (pair.imageWidth + 1) / 2,
          (pair.imageHeight + 1) / 2};
}

// A descent on the pair reduced to `factor` of the full resolution, where
// the smoothing reaches as much further: it pulls in nodes the search left
// pixels off, at a fraction of a full pass's cost.
void RefineReduced(const RefinementPair &reduced, double factor,
                   const RefinementSettings &settings, WorkerPool &pool, PixelMesh *mesh) {
  PixelMesh small = Rescaled(*mesh, factor);
  const PixelMesh anchor = small;
  RefineMesh(SmoothedImages(reduced.image, reduced.reference, reduced.imageWidth,
                            reduced.imageHeight, pool),
             settings, pool, anchor, &small);
  *mesh = Rescaled(small, 1.0 / factor);
}

// The search's level-6 mesh refined from coarse to full resolution, each
// stage held near the map it started from, the last near the search's.
PixelMesh Refined(const RefinementPair &pair, WorkerPool &pool, const PixelMesh &searched) {
  RefinementSettings settings;
  settings.shouldStop = pair.shouldStop;
  // A one-cell pair's four nodes have no bending term but the twist, and
  // its few pixels hold their shift, scale and rotation only loosely.
  if (OneCell(pair)) settings.pull = kOneCellPull;
  PixelMesh mesh = searched;
  // The coarsest stage lets the mesh part across every defect; the later
  // ones keep it parted only where it has, as a torn section is.
  settings.defectBending = kDefectBending;
  {
    const HalvedPair half = Halved(pair);
    if (pair.imageWidth >= kQuarterFrom && pair.imageHeight >= kQuarterFrom) {
      const HalvedPair quarter = Halved(half.View());
      RefineReduced(quarter.View(), 0.25, settings, pool, &mesh);
      settings.defectTension = kDefectTension;
    }
    RefineReduced(half.View(), 0.5, settings, pool, &mesh);
    settings.defectTension = kDefectTension;
  }
// Started that close, a few passes at full resolution finish the job.
  settings.maxPasses = kFullResolutionPasses;
  RefineMesh(SmoothedImages(pair.image, pair.reference, pair.imageWidth, pair.imageHeight, pool),
             settings, pool, searched, &mesh);
  return mesh;
}

// The unsmoothed pair's correlation through `mesh`.
double Correlation(const RefinementPair &pair, const Plane &reference, const PixelMesh &mesh,
                   WorkerPool &pool) {
  return MeshCorrelation(pair.image, reference, pair.reference.mask, mesh, pool);
}

// Refines the search's `mesh` and hands over whichever of the refined map,
// the search's and the caller's `initial` matches the unsmoothed pair best,
// the refined map only where it is measurably no worse: the refinement fits
// smoothed images, which on thin data can draw nodes toward a false match
// the search's own correlation never chose. Returns the kept map's
// correlation and stores which map it is in `kept`.
double BestOfRefinedSearchedInitial(const RefinementPair &pair, WorkerPool &pool,
                                    const PixelMesh &initial, PixelMesh *mesh, KeptMap *kept) {
  const PixelMesh refined = Refined(pair, pool, *mesh);
  const Plane reference = FloatPlane(pair.reference, pool);
  double best = Correlation(pair, reference, *mesh, pool);
  *kept = KEPT_SEARCHED_MAP;
  const double start = Correlation(pair, reference, initial, pool);
  if (start > best) {
    *mesh = initial;
    best = start;
    *kept = KEPT_INITIAL_MAP;
  }
  const double correlation = Correlation(pair, reference, refined, pool);
  if (correlation < best || (OneCell(pair) && correlation < kOneCellMatchedCorrelation))
    return best;
  *mesh = refined;
  *kept = KEPT_REFINED_MAP;
  return correlation;
}

// The refined map sampled every 2^level pixels over the mesh's extent.
void ReportSampled(const PixelMesh &mesh, int level, MapUpdateCallback callback,
                   void *userData) {
  const int spacing = 1 << level;
  const int across = (mesh.nodesX - 1) * mesh.spacing / spacing + 1;
  const int down = (mesh.nodesY - 1) * mesh.spacing / spacing + 1;
  std::vector<MapElement> map(static_cast<std::size_t>(across) * down);
  for (int j = 0; j < down; ++j)
    for (int i = 0; i < across; ++i) {
      double mx, my;
      SplineMapAt(mesh, static_cast<double>(i) * spacing, static_cast<double>(j) * spacing, &mx,
                  &my);
      MapElement &e = map[static_cast<std::size_t>(j) * across + i];
      e.x = static_cast<float>(mx / spacing);
      e.y = static_cast<float>(my / spacing);
      e.c = 1.0f;
    }
  callback(userData, map.data(), level, across, down, 0, 0);
}

// The level whose cells are as large as the pair's shorter side allows:
// above it a cell of the canvas holds mostly padding.
int CoarsestLevelFor(const PairExtents &extents) {
  const int shorter = std::min({extents.imageWidth, extents.imageHeight, extents.referenceWidth,
                                extents.referenceHeight});
  int level = kCellLevelShift;
  while ((2 << level) <= shorter) ++level;
  return level;
}

// Whole cells over `pixels`, within the canvas's `side`.
int CoveringCells(int pixels, int side) {
  return std::min(side, (pixels + kCellPixels - 1) / kCellPixels * kCellPixels);
}

// The planes the refinement reads; `kept` holds the cut copies.
RefinementPair PairOnCanvas(const PlaneView &image, const PlaneView &reference,
                            const PairExtents *extents, OwnedPlane kept[2]) {
  if (extents == nullptr) return {image, reference, image.width, image.height};
  kept[0] = TopLeft(image, CoveringCells(extents->imageWidth, image.width),
                    CoveringCells(extents->imageHeight, image.height));
  kept[1] = TopLeft(reference, extents->referenceWidth, extents->referenceHeight);
  return {kept[0].View(), kept[1].View(), extents->imageWidth, extents->imageHeight};
}

}  // namespace

}  // namespace pairreg

namespace pairreg {
namespace {

// The top level of a canvas: its shorter side's, so that every level's
// mesh has a cell across it.
int TopLevelOf(int width, int height) { return TopLevelFor(std::min(width, height)); }

// The sweeps at `level` of a search from `coarsest` on a canvas of `size`.
int SearchSweeps(int size, int coarsest, int level) {
  const SearchOptions options = RefinedSearchOptions(false, coarsest);
  if (level < options.finestLevel || level > coarsest || level > kMaxTopLevel) return 0;
  const int imageSide = size >> (level - kCellLevelShift);
  return MakeLevelConstants(level, imageSide, imageSide,
                            options.SweepFactorFor(size >> level)).sweeps;
}

}  // namespace
}  // namespace pairreg

extern "C" int RefinedSearchSweeps(int size, int level) {
  return pairreg::SearchSweeps(size, pairreg::TopLevelFor(size), level);
}

extern "C" int SectionSearchSweeps(const SectionImage *image, const SectionImage *reference,
                                   int level) {
  using namespace pairreg;
  int width, height;
  SectionCanvasSize(image, reference, &width, &height);
  const PairExtents extents{image->width, image->height, reference->width, reference->height};
  return SearchSweeps(std::max(width, height), std::min(TopLevelOf(width, height),
                                                        CoarsestLevelFor(extents)),
                      level);
}

namespace pairreg {

float RefinedAlignOn(int threads, int imageWidth, int imageHeight, const unsigned char *image,
                     const unsigned char *imageAux, int referenceWidth, int referenceHeight,
                     const unsigned char *reference, const unsigned char *referenceAux,
                     int initialMapLevel, int initialMapWidth, int initialMapHeight,
                     int initialMapOffsetX, int initialMapOffsetY, const MapElement *initialMap,
                     MapUpdateCallback mapCallback, void *userData, const PairExtents *extents,
                     KeptMap *keptMap, const std::function<bool()> &shouldStop) {
  SearchedMap searched{mapCallback, userData, {}};
  const bool masks = imageAux != nullptr || referenceAux != nullptr;
  const int top = TopLevelOf(imageWidth, imageHeight);
  const int coarsest = extents != nullptr ? std::min(top, CoarsestLevelFor(*extents)) : top;
  float searchCorrelation;
  {
    HostEvaluator evaluator(threads);
    searchCorrelation = RunMeshAlignment(
        imageWidth, imageHeight, image, imageAux, referenceWidth, referenceHeight, reference,
        referenceAux, initialMapLevel, initialMapWidth, initialMapHeight, initialMapOffsetX,
        initialMapOffsetY, initialMap, &KeepAndForward, &searched, evaluator,
        RefinedSearchOptions(masks, coarsest, extents != nullptr));
  }
  OwnedPlane kept[2];
  RefinementPair pair =
      PairOnCanvas({image, imageAux, imageWidth, imageHeight},
                   {reference, referenceAux, referenceWidth, referenceHeight}, extents, kept);
  pair.shouldStop = shouldStop;
  const int width = pair.image.width, height = pair.image.height;
  PixelMesh mesh = MeshFromMap(searched.nodes.data(), searched.level, searched.width,
                               searched.height, 0, 0, width, height);
  WorkerPool pool(std::max(1, ComputingThreads(threads) - 1));
  const PixelMesh initial = MeshFromMap(initialMap, initialMapLevel, initialMapWidth,
                                        initialMapHeight, initialMapOffsetX, initialMapOffsetY,
                                        width, height);
  float correlation = searchCorrelation;
  KeptMap handedOver = KEPT_SEARCHED_MAP;
  if (OneCell(pair) && searchCorrelation > static_cast<float>(kInvalidCorrelation) &&
      searchCorrelation < kOneCellChanceCorrelation) {
    mesh = initial;
    handedOver = KEPT_INITIAL_MAP;
    correlation =
        static_cast<float>(Correlation(pair, FloatPlane(pair.reference, pool), mesh, pool));
  } else if (searchCorrelation > static_cast<float>(kInvalidCorrelation)) {
    // A search that found no valid correlation (flat images, no overlap)
    // leaves nothing for the refinement to fit.
    correlation = static_cast<float>(
        BestOfRefinedSearchedInitial(pair, pool, initial, &mesh, &handedOver));
  }
  if (keptMap != nullptr) *keptMap = handedOver;
  // Level 6 holds the nodes themselves; level 5 adds the spline's points
  // between them, so that readers interpolating bilinearly follow it closely.
  ReportSampled(mesh, 6, mapCallback, userData);
  ReportSampled(mesh, 5, mapCallback, userData);
  return correlation;
}

}  // namespace pairreg

extern "C" float RefinedAlign(int imageWidth, int imageHeight, const unsigned char *image,
                              const unsigned char *imageAux, int referenceWidth,
                              int referenceHeight, const unsigned char *reference,
                              const unsigned char *referenceAux, int initialMapLevel,
                              int initialMapWidth, int initialMapHeight, int initialMapOffsetX,
                              int initialMapOffsetY, const MapElement *initialMap,
                              MapUpdateCallback mapCallback, void *userData) {
  return pairreg::RefinedAlignOn(0, imageWidth, imageHeight, image, imageAux, referenceWidth,
                                 referenceHeight, reference, referenceAux, initialMapLevel,
                                 initialMapWidth, initialMapHeight, initialMapOffsetX,
                                 initialMapOffsetY, initialMap, mapCallback, userData);
}
