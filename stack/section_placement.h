// section_placement.h -- where each section's pixels lie in the stack frame before the mesh solve: rigid transforms and their algebra.
#ifndef PAIRREG_STACK_SECTION_PLACEMENT_H
#define PAIRREG_STACK_SECTION_PLACEMENT_H

#include <pairreg/coarsealign.h>
#include <pairreg/map_types.h>
#include <pairreg/stacksolve.h>

#include <vector>

using pairreg::StackAffine;

StackAffine AffineOf(const pairreg::RigidPlacement &placement);
// first applied after second: p -> first(second(p)).
StackAffine Compose(const StackAffine &first, const StackAffine &second);
StackAffine Inverse(const StackAffine &affine);
void Apply(const StackAffine &affine, double x, double y, double *fx, double *fy);
double AngleOf(const StackAffine &affine);
// The turn by `angle` radians about the origin, then the shift (tx, ty).
StackAffine RigidTransform(double angle, double tx, double ty);

// `affine` sampled as a map of `level` over an imageWidth x imageHeight
// image: each node p holds affine(p) in units of 2^level pixels. Linear
// between and beyond the nodes, the map is the affine exactly.
std::vector<MapElement> AffineMapNodes(const StackAffine &affine, int imageWidth, int imageHeight,
                                       int level, int *width, int *height);

// A point (px, py) of one image and the point (qx, qy) it matches in
// another, with its weight.
struct PointMatch {
  double px, py, qx, qy, weight;
};

// The rigid transform that carries each point p onto its q best by
// weighted least squares (Procrustes); false when the points cannot fix
// one (fewer than two, no weight, or all at one place). The weighted mean
// of the p goes to (centreX, centreY) where given.
bool FitRigidToPoints(const std::vector<PointMatch> &matches, StackAffine *rigid,
                      double *centreX = nullptr, double *centreY = nullptr);

// The rigid transform that best carries each node of a map grid (level,
// offsets, values in units of 2^level pixels) to its value, by least
// squares; false when the map has fewer than two nodes or they coincide.
bool FitRigid(const MapElement *nodes, int level, int width, int height, int offsetX, int offsetY,
              StackAffine *rigid);

// Turns and shifts every placement alike so that on average the sections
// are neither turned nor shifted from where the first ones put them: the
// mean angle becomes 0 and the mean placed centre the mean image centre.
void CentrePlacements(const std::vector<int> &widths, const std::vector<int> &heights,
                      std::vector<StackAffine> *placements, const std::vector<bool> &present);

#endif  // PAIRREG_STACK_SECTION_PLACEMENT_H
