// coarse_correlation.h -- plain correlation of two reduced planes under a placement.
#ifndef PAIRREG_COARSEALIGN_COARSE_CORRELATION_H
#define PAIRREG_COARSEALIGN_COARSE_CORRELATION_H

#include <pairreg/coarsealign.h>

#include "coarse_plane.h"

namespace pairreg {

// The correlation of the planes (both reduced by `factor` from images in
// whose full pixels `placement` is given) over the reference's pixels whose
// point in the image lies among usable ones; NAN below a tenth of the
// smaller plane.
double PlanesCorrelation(const CoarsePlane &moving, const CoarsePlane &fixed, int factor,
                         const RigidPlacement &placement);

}  // namespace pairreg

#endif  // PAIRREG_COARSEALIGN_COARSE_CORRELATION_H
