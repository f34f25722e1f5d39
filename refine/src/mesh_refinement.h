// mesh_refinement.h -- moves a mesh's nodes by damped Gauss-Newton so that the reference seen through it matches the moving image.
//
// The objective is half the sum, over the moving image's pixels whose
// mapped point lies inside the reference, of W(p) (gain * R(M(p)) + offset -
// I(p))^2, plus what the pixels mapped off the reference cost (what each
// cost at the start, at least the start's mean), plus `bending` times half
// the sum of squared third differences of the node positions along rows
// and columns and weaker second differences and cell twists
// (bending_terms.h), plus a weak pull toward an anchor map. R and I are
// the smoothed images, M the Catmull-Rom spline through the nodes
// (spline_taps.h), gain and offset fitted once from the starting mesh.
// W(p) is the moving pixel's weight times the least weight among the
// reference texels the sample at M(p) reads, so that no masked or padded
// texel counts; a masked moving pixel costs nothing, on or off the
// reference, and the nodes over it follow their neighbours.
// Steps are bounded per pass and no node strays far from the anchor.
// Each pass sums per cell in a fixed order and adds the cells in a fixed
// order, so the result does not depend on the number of threads.
#ifndef PAIRREG_REFINE_MESH_REFINEMENT_H
#define PAIRREG_REFINE_MESH_REFINEMENT_H

#include <functional>
#include <vector>

#include "float_plane.h"

namespace pairreg {

class WorkerPool;

// A mesh over the moving image: node (i, j) stands at (i, j) * spacing
// pixels and holds the reference position (x, y) it maps to, in pixels.
struct PixelMesh {
  int nodesX = 0, nodesY = 0;
  int spacing = 64;
  std::vector<double> x, y;  // row-major, nodesX * nodesY
};

struct RefinementImages {
  Plane moving;               // smoothed
  Plane reference;            // smoothed
  Plane gradX, gradY;         // of the smoothed reference
  // How much each pixel counts, 0 to 1; empty: every pixel fully.
  Plane movingWeight, referenceWeight;
  // The moving image's own pixels when its plane runs on over padding to
  // whole cells (0: the whole plane).
  int extentWidth = 0, extentHeight = 0;
  // Pixels this close to an image's edge were smoothed with made-up
  // neighbours: neither the moving pixels there nor points mapped there count.
  int margin = 0;
};

struct RefinementSettings {
  double bending = 0.03;  // relative to the data term's mean curvature
  int maxPasses = 8;
  double stopStep = 0.005;  // pixels: a step this small ends the descent
  // Noise adds to every gradient product, so Gauss-Newton overestimates the
  // curvature of noisy images and falls short; each step stretched by half
  // again gets there in fewer passes, and the energy test turns back any
  // step that goes too far.
  double stepStretch = 1.5;
  // A pull toward the anchor, relative like `bending`, for meshes whose
  // data cannot hold what no bending term sees (shift, scale, rotation).
  double pull = 0.0;
  // The trust region, in cells: no node steps further in one pass, nor
  // ends further from the anchor than the search's own largest step.
  double maxStep = 0.125;
  double maxMove = 0.5;
  // The share of their strength kept by bending terms that reach into a
  // masked cell (1: all of it), so that tissue torn across a defect may
  // move apart; with a positive tension (pixels) only those the starting
  // mesh already bends about that far are weakened, and a mask over tissue
  // that moved as one keeps the mesh's full stiffness.
  double defectBending = 1.0;
  double defectTension = 0.0;
  // Pixels: after a shorter step the data term's curvature is kept from
  // the last pass that summed it, and the pass sums only the gradient.
  double curvatureStep = 1.0;
  // false: the per-pixel sums take the portable path even where the CPU
  // has vector instructions (the same bits, for the tests that say so).
  bool vectorPath = true;
  // Asked before each pass when set: true ends the descent where it
  // stands, for a caller that gives the map up.
  std::function<bool()> shouldStop;
};

// Refines `mesh` in place; the image must be (nodesX - 1) * spacing by
// (nodesY - 1) * spacing pixels. `anchor` is the map it must stay near, of
// the same nodes and spacing. `threads` >= 1.
void RefineMesh(const RefinementImages &images, const RefinementSettings &settings,
                int threads, const PixelMesh &anchor, PixelMesh *mesh);
// The same on `pool`, whose caller's thread helps: a caller that refines in
// stages keeps one set of threads for all of them.
void RefineMesh(const RefinementImages &images, const RefinementSettings &settings,
                WorkerPool &pool, const PixelMesh &anchor, PixelMesh *mesh);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_MESH_REFINEMENT_H
