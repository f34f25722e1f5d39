// defect_band.cpp -- a defect band's geometry: signed distance from its gently bent middle line and the normal there.
#include "defect_band.h"

#include <cmath>

namespace demopair {

BandPoint LocateOnBand(const DemoDefect &defect, double x, double y) {
  const double rx = x - defect.pointX, ry = y - defect.pointY;
  const double tangentX = -defect.normalY, tangentY = defect.normalX;
  const double across = defect.normalX * rx + defect.normalY * ry;
  const double along = tangentX * rx + tangentY * ry;
  const double f = across + defect.bend * along * along;
  const double gradientX = defect.normalX + 2.0 * defect.bend * along * tangentX;
  const double gradientY = defect.normalY + 2.0 * defect.bend * along * tangentY;
  const double length = std::hypot(gradientX, gradientY);
  return {f / length, along, gradientX / length, gradientY / length};
}

}  // namespace demopair

extern "C" double DemoDefectDistance(const DemoDefect *defect, double x, double y) {
  return demopair::LocateOnBand(*defect, x, y).distance;
}
