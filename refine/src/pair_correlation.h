// pair_correlation.h -- how well the unsmoothed pair agrees through a refined mesh, the measure that decides between the refined and the searched map.
#ifndef PAIRREG_REFINE_PAIR_CORRELATION_H
#define PAIRREG_REFINE_PAIR_CORRELATION_H

#include "float_plane.h"
#include "mesh_refinement.h"
#include "section_plane.h"

namespace pairreg {

class WorkerPool;

// Pearson's correlation of the image's pixels with `reference` (the
// unsmoothed reference as floats, its mask in `referenceMask`, may be null)
// seen through the Catmull-Rom spline of `mesh`, over the pixels whose
// mapped point lies inside the reference, each weighted by its mask and by
// the least mask of the texels its sample reads. kInvalidCorrelation when
// too little counts or a side is flat. Images of more than about four
// million pixels are sampled on a grid every few pixels. Rows are summed
// on `pool` and added in order, so the value does not depend on the number
// of threads.
double MeshCorrelation(const PlaneView &image, const Plane &reference,
                       const unsigned char *referenceMask, const PixelMesh &mesh,
                       WorkerPool &pool);

// The plane's pixels as floats, its rows converted on `pool`.
Plane FloatPlane(const PlaneView &plane, WorkerPool &pool);

}  // namespace pairreg

#endif  // PAIRREG_REFINE_PAIR_CORRELATION_H
