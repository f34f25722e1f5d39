// defect_band.h -- where a point lies against a defect's band: signed distance from its middle line, the normal there, the position along it.
#ifndef PAIRREG_DEMOPAIR_DEFECT_BAND_H
#define PAIRREG_DEMOPAIR_DEFECT_BAND_H

#include <pairreg/demopair.h>

namespace demopair {

struct BandPoint {
  double distance;          // signed, pixels, positive on the normal's side
  double along;             // position along the middle line, pixels from its point
  double normalX, normalY;  // unit normal of the line nearest the point
};

// The middle line is f(r) = n.r + bend (t.r)^2 = 0 for r measured from the
// defect's point, t the tangent; f / |grad f| is its distance to first
// order, which for a gentle bend is close to the true one.
BandPoint LocateOnBand(const DemoDefect &defect, double x, double y);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_DEFECT_BAND_H
