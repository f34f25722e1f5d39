// map_displacement.cpp -- the RMS node displacement, measured as a map error with the found map as the truth.
#include "map_displacement.h"

#include <cmath>

#include <pairreg/demopair.h>

double RmsNodeDisplacement(const MapGrid &found, const MapGrid &initial) {
  MapError distance;
  char error[4096];
  if (!CompareWithTruth(found.nodes, found.level, found.width, found.height, found.offsetX,
                        found.offsetY, initial.nodes, initial.level, initial.width,
                        initial.height, initial.offsetX, initial.offsetY, &distance, error))
    return NAN;
  return distance.rms;
}
