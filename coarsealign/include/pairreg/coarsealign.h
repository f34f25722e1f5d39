// coarsealign.h -- the rigid placement of one section on another, found before any mesh is fitted.
//
// Consecutive sections of a series may lie a quarter of their size apart
// and a few degrees turned. CoarseAlign finds that shift and turn: both
// images are box-reduced to about kCoarseSide pixels on their longer side,
// and for each trial angle the moving image, turned about its centre, is
// phase-correlated with the reference (its cross-power spectrum whitened,
// so that contrast and brightness changes between sections do not matter,
// and both images zero-padded so that shifts do not wrap). The best angle
// is narrowed down in finer steps, the last ones on images of kFineSide,
// where its peak is located to a fraction of a pixel. Masks (255 usable,
// 0 not) leave out what they mark.
//
// Errors are values: each function returns "" or one line saying why.
#ifndef PAIRREG_COARSEALIGN_H
#define PAIRREG_COARSEALIGN_H

#include <pairreg/map_types.h>

#include <cmath>
#include <string>
#include <vector>

namespace pairreg {

// The angle is sought on images of about kCoarseSide pixels on their
// longer side, then narrowed and the shift located on kFineSide.
constexpr int kCoarseSide = 128;
constexpr int kFineSide = 256;

// A moving-image point (x, y) lies at the reference's
// (cos a * (x - cx) - sin a * (y - cy) + cx + tx,
//  sin a * (x - cx) + cos a * (y - cy) + cy + ty), with (cx, cy) the
// moving image's centre, in pixels.
struct RigidPlacement {
  double angle = 0;  // radians
  double tx = 0, ty = 0;
  double cx = 0, cy = 0;
};

struct CoarseSettings {
  double largestAngle = 5.0;  // degrees either way
  double angleStep = 1.0;     // degrees, the first search's step
  double finestStep = 0.125;  // degrees, where narrowing stops
};

// A gray image (row-major bytes) and its mask (null: every pixel usable).
struct CoarseImage {
  const unsigned char *pixels = nullptr;
  const unsigned char *mask = nullptr;
  int width = 0, height = 0;
};

struct CoarseMatch {
  RigidPlacement placement;
  // The height of the whitened correlation's peak: near 1 for one image
  // shifted, near 0 for unrelated ones (a few times 1 / pixels).
  double peak = 0;
  // The plain correlation of the images placed so (CoarseCorrelations);
  // NAN where they overlap too little. Filled by CoarseCandidates.
  double correlation = NAN;
};

// The best placement: CoarseCandidates' first of the few it screens.
std::string CoarseAlign(const CoarseImage &image, const CoarseImage &reference,
                        const CoarseSettings &settings, CoarseMatch *match);

// Up to `count` placements that fit the images in different ways, the
// best first: the angle grid's highest local peaks, screened by the plain
// correlation they give (a weak real match may lose to a chance peak on
// the peak's height, never on the fit), the best `count` narrowed, the
// first to the finest step. The caller judges the first
// (CorrelationSignificance) before it trusts it.
std::string CoarseCandidates(const CoarseImage &image, const CoarseImage &reference,
                             const CoarseSettings &settings, int count,
                             std::vector<CoarseMatch> *matches);

// For each placement, the normalised cross-correlation of the two images,
// smoothed and reduced as the shift is sought, over the part where both
// are usable once the image is placed on the reference by it; NAN where
// they overlap in less than a tenth of the smaller image. The images are
// reduced once for all the placements.
std::vector<double> CoarseCorrelations(const CoarseImage &image, const CoarseImage &reference,
                                       const std::vector<RigidPlacement> &placements);

// How far the correlation at `placement` (as CoarseCorrelations) stands above its value at
// placements that cannot be right (the image turned by right angles, or
// moved by a quarter of its size), in standard deviations of those: a
// significance test of the placement that the images' own texture
// calibrates. 0 when it cannot be judged.
double CorrelationSignificance(const CoarseImage &image, const CoarseImage &reference,
                               const RigidPlacement &placement);

// The placement as a map grid of `level` over a width x height image
// (ceil(width / 2^level) + 1 by ceil(height / 2^level) + 1 nodes, offsets
// 0), in map units, c = 1: an initial map for a pair registration.
std::vector<MapElement> PlacementMap(const RigidPlacement &placement, int width, int height,
                                     int level, int *nodesX, int *nodesY);

}  // namespace pairreg

#endif  // PAIRREG_COARSEALIGN_H
