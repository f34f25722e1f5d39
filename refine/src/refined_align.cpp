// refined_align.cpp -- RefinedAlign: the mesh search down to level 7, the hand-off to level 6, and its Gauss-Newton refinement.
#include <pairreg/refine.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "float_plane.h"
#include "host_evaluator.h"
#include "map_mesh.h"
#include "level_constants.h"
#include "mesh_alignment.h"
#include "mesh_refinement.h"
#include "refined_align.h"
#include "refinement_images.h"
#include "spline_map.h"
#include "worker_pool.h"

namespace pairreg {

namespace {

// Smoothing that keeps the structures of a 64-pixel cell but quiets the
// noise and the fine grain that differ between consecutive sections.
constexpr float kSmoothingSigma = 1.0f;
// The search only needs to bring the mesh into the refinement's reach: on
// meshes of 8 cells a side and more, half the fixed search's sweeps do that
// as well as all of them. The few-cell levels above keep every sweep: they
// are cheap, and they decide whether a large deformation is found at all.
constexpr float kCoarseSweepFactor = 0.5f;
constexpr int kCoarseSweepFactorFromCells = 8;
constexpr int kCellPixels = 64;
constexpr int kFullResolutionPasses = 4;
constexpr double kOneCellPull = 0.01;
// A one-cell mesh has no bending term: its eight coordinates are held by the
// cell's pixels alone, some four hundred independent samples at the
// smoothing's scale, so a correlation over them is uncertain by about one
// over their square root. A refined map that beats the search's by less is
// as likely a fit to the section noise as a better match.
constexpr double kOneCellCorrelationMargin = 0.05;
// The search's best over many maps of a one-cell pair reaches this much by
// chance: between unrelated 64-pixel sections it stays below nine times in
// ten. A map it found that correlates no better is as likely off as on the
// truth, and then lies further from it than the caller's start as often.
constexpr float kOneCellChanceCorrelation = 0.3f;

// The search RefinedAlign runs before it refines; masks, when given,
// travel in the aux buffers.
SearchOptions RefinedSearchOptions(bool masks = false) {
  SearchOptions options;
  options.auxMasks = masks;
  options.finestLevel = 7;  // a 64-pixel pair has only level 6, which it searches
  options.sweepFactor = kCoarseSweepFactor;
  options.sweepFactorFromCells = kCoarseSweepFactorFromCells;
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

// The two images of a pair, side x side, and their masks (null: none).
struct SquarePair {
  const unsigned char *image, *imageMask, *reference, *referenceMask;
  int side;
};

RefinementImages SmoothedImages(const SquarePair &pair) {
  return SmoothedPair(pair.image, pair.imageMask, pair.reference, pair.referenceMask, pair.side,
                      kSmoothingSigma);
}

// The image at half the resolution: each pixel the rounded mean of the
// usable ones of its four, and usable as far as they are on the whole.
struct HalfImage {
  std::vector<unsigned char> pixels, mask;
};

HalfImage HalfResolution(const unsigned char *pixels, const unsigned char *mask, int side) {
  const int half = side / 2;
  HalfImage out;
  out.pixels.resize(static_cast<std::size_t>(half) * half);
  if (mask != nullptr) out.mask.resize(out.pixels.size());
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x) {
      const std::size_t at = static_cast<std::size_t>(2 * y) * side + 2 * x;
      const std::size_t four[4] = {at, at + 1, at + side, at + side + 1};
      const std::size_t to = static_cast<std::size_t>(y) * half + x;
      if (mask == nullptr) {
        out.pixels[to] = static_cast<unsigned char>(
            (pixels[four[0]] + pixels[four[1]] + pixels[four[2]] + pixels[four[3]] + 2) / 4);
        continue;
      }
      unsigned weight = 0, sum = 0;
      for (const std::size_t k : four) {
        weight += mask[k];
        sum += static_cast<unsigned>(pixels[k]) * mask[k];
      }
      out.pixels[to] = weight == 0 ? 0 : static_cast<unsigned char>((sum + weight / 2) / weight);
      out.mask[to] = static_cast<unsigned char>((weight + 2) / 4);
    }
  return out;
}

const unsigned char *MaskOrNull(const HalfImage &half) {
  return half.mask.empty() ? nullptr : half.mask.data();
}

// The same mesh in pixels `factor` times as large.
PixelMesh Rescaled(PixelMesh mesh, double factor) {
  mesh.spacing = static_cast<int>(mesh.spacing * factor);
  for (double &v : mesh.x) v *= factor;
  for (double &v : mesh.y) v *= factor;
  return mesh;
}

// A first descent on the pair at half resolution, where the smoothing
// reaches twice as far: it pulls in nodes the search left a few pixels
// off, at a quarter of a full pass's cost.
void RefineAtHalfResolution(const SquarePair &pair, const RefinementSettings &settings,
                            int threads, PixelMesh *mesh) {
  const HalfImage image = HalfResolution(pair.image, pair.imageMask, pair.side);
  const HalfImage reference = HalfResolution(pair.reference, pair.referenceMask, pair.side);
  const SquarePair halfPair{image.pixels.data(), MaskOrNull(image), reference.pixels.data(),
                            MaskOrNull(reference), pair.side / 2};
  PixelMesh half = Rescaled(*mesh, 0.5);
  const PixelMesh anchor = half;
  RefineMesh(SmoothedImages(halfPair), settings, threads, anchor, &half);
  *mesh = Rescaled(half, 2.0);
}

// The search's level-6 mesh refined, first at half then at full resolution,
// both held near the search's map.
PixelMesh Refined(const SquarePair &pair, int threads, const PixelMesh &searched) {
  RefinementSettings settings;
  // A one-cell pair's four nodes have no bending term but the twist, and
  // its few pixels hold their shift, scale and rotation only loosely.
  if (pair.side == kCellPixels) settings.pull = kOneCellPull;
  PixelMesh mesh = searched;
  RefineAtHalfResolution(pair, settings, threads, &mesh);
  // Started that close, a few passes at full resolution finish the job.
  settings.maxPasses = kFullResolutionPasses;
  RefineMesh(SmoothedImages(pair), settings, threads, searched, &mesh);
  return mesh;
}

// The unsmoothed reference as the sampler reads it.
Plane ReferencePlane(const unsigned char *reference, int side) {
  Plane ref(side, side);
  for (std::size_t i = 0; i < ref.values.size(); ++i) ref.values[i] = reference[i];
  return ref;
}

// The least mask value among the texels a bilinear sample reads.
double TapWeight(const unsigned char *mask, const BilinearTap &t) {
  if (mask == nullptr) return 1.0;
  return std::min({mask[t.i00], mask[t.i10], mask[t.i01], mask[t.i11]}) / 255.0;
}

// Pearson's correlation of the unsmoothed images through the refined map,
// over the pixels whose mapped point lies inside the reference, each
// weighted by the masks.
double MapCorrelation(const SquarePair &pair, const Plane &ref, const PixelMesh &mesh) {
  const int side = ref.width;
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * side + x;
      const double weight = pair.imageMask == nullptr ? 1.0 : pair.imageMask[at] / 255.0;
      if (weight == 0) continue;
      double mx, my;
      SplineMapAt(mesh, x + 0.5, y + 0.5, &mx, &my);
      if (!(mx >= 0 && mx < side && my >= 0 && my < side)) continue;
      const BilinearTap tap = TapAt(side, side, static_cast<float>(mx), static_cast<float>(my));
      const double w = weight * TapWeight(pair.referenceMask, tap);
      if (w == 0) continue;
      const double a = pair.image[at];
      const double b = Sample(ref, tap);
      n += w;
      sa += w * a;
      sb += w * b;
      saa += w * a * a;
      sbb += w * b * b;
      sab += w * a * b;
    }
  }
  const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
  if (n < 2 || va <= 0 || vb <= 0) return kInvalidCorrelation;
  return (sab - sa * sb / n) / std::sqrt(va * vb);
}

// Refines the search's `mesh` and keeps the refined map only when it
// matches the unsmoothed pair at least as well as the search's (on a
// one-cell pair, clearly better): the refinement fits smoothed images,
// which on thin data can draw nodes toward a false match the search's own
// correlation never chose. Returns the kept map's correlation.
double RefinedOrSearched(const SquarePair &pair, int threads, PixelMesh *mesh) {
  const PixelMesh refined = Refined(pair, threads, *mesh);
  const Plane ref = ReferencePlane(pair.reference, pair.side);
  const double correlation = MapCorrelation(pair, ref, refined);
  const double searched = MapCorrelation(pair, ref, *mesh);
  const double margin = pair.side == kCellPixels ? kOneCellCorrelationMargin : 0.0;
  if (correlation < searched + margin) return searched;
  *mesh = refined;
  return correlation;
}

// The refined map sampled every `spacing` pixels as a map grid of `level`.
void ReportSampled(const PixelMesh &mesh, int level, int side, MapUpdateCallback callback,
                   void *userData) {
  const int spacing = 1 << level;
  const int nodes = side / spacing + 1;
  std::vector<MapElement> map(static_cast<std::size_t>(nodes) * nodes);
  for (int j = 0; j < nodes; ++j)
    for (int i = 0; i < nodes; ++i) {
      double mx, my;
      SplineMapAt(mesh, static_cast<double>(i) * spacing, static_cast<double>(j) * spacing, &mx,
                  &my);
      MapElement &e = map[static_cast<std::size_t>(j) * nodes + i];
      e.x = static_cast<float>(mx / spacing);
      e.y = static_cast<float>(my / spacing);
      e.c = 1.0f;
    }
  callback(userData, map.data(), level, nodes, nodes, 0, 0);
}

}  // namespace

}  // namespace pairreg

extern "C" int RefinedSearchSweeps(int size, int level) {
  using namespace pairreg;
  const SearchOptions options = RefinedSearchOptions();
  const bool searched = level >= options.finestLevel || (level == 6 && size <= kCellPixels);
  if (!searched || level < 6 || level > kMaxTopLevel) return 0;
  const int imageSide = size >> (level - kCellLevelShift);
  return MakeLevelConstants(level, imageSide, imageSide,
                            options.SweepFactorFor(size >> level)).sweeps;
}

namespace pairreg {

float RefinedAlignOn(int threads, int imageWidth, int imageHeight, const unsigned char *image,
                     const unsigned char *imageAux, int referenceWidth, int referenceHeight,
                     const unsigned char *reference, const unsigned char *referenceAux,
                     int initialMapLevel, int initialMapWidth, int initialMapHeight,
                     int initialMapOffsetX, int initialMapOffsetY, const MapElement *initialMap,
                     MapUpdateCallback mapCallback, void *userData) {
  SearchedMap searched{mapCallback, userData, {}};
  const bool masks = imageAux != nullptr || referenceAux != nullptr;
  float searchCorrelation;
  {
    HostEvaluator evaluator(threads);
    searchCorrelation = RunMeshAlignment(
        imageWidth, imageHeight, image, imageAux, referenceWidth, referenceHeight, reference,
        referenceAux, initialMapLevel, initialMapWidth, initialMapHeight, initialMapOffsetX,
        initialMapOffsetY, initialMap, &KeepAndForward, &searched, evaluator,
        RefinedSearchOptions(masks));
  }
  const int side = imageWidth;
  const SquarePair pair{image, imageAux, reference, referenceAux, side};
  PixelMesh mesh = MeshFromMap(searched.nodes.data(), searched.level, searched.width,
                               searched.height, 0, 0, side);
  float correlation = searchCorrelation;
  if (side == kCellPixels && searchCorrelation > static_cast<float>(kInvalidCorrelation) &&
      searchCorrelation < kOneCellChanceCorrelation) {
    mesh = MeshFromMap(initialMap, initialMapLevel, initialMapWidth, initialMapHeight,
                       initialMapOffsetX, initialMapOffsetY, side);
    correlation = static_cast<float>(MapCorrelation(pair, ReferencePlane(reference, side), mesh));
  } else if (searchCorrelation > static_cast<float>(kInvalidCorrelation)) {
    // A search that found no valid correlation (flat images, no overlap)
    // leaves nothing for the refinement to fit.
    correlation = static_cast<float>(RefinedOrSearched(pair, ComputingThreads(threads), &mesh));
  }
  // Level 6 holds the nodes themselves; level 5 adds the spline's points
  // between them, so that readers interpolating bilinearly follow it closely.
  ReportSampled(mesh, 6, side, mapCallback, userData);
  ReportSampled(mesh, 5, side, mapCallback, userData);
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
