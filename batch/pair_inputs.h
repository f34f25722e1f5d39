// pair_inputs.h -- a pair's images and initial map as the file library hands them out, freed with their holder.
#ifndef PAIRREG_BATCH_PAIR_INPUTS_H
#define PAIRREG_BATCH_PAIR_INPUTS_H

#include <pairreg/map_types.h>

#include <cstdlib>

struct Image {
  unsigned char *pixels = nullptr;
  int width = 0, height = 0;
  Image() = default;
  Image(const Image &) = delete;
  Image &operator=(const Image &) = delete;
  ~Image() { std::free(pixels); }
};

struct InitialMap {
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  InitialMap() = default;
  InitialMap(const InitialMap &) = delete;
  InitialMap &operator=(const InitialMap &) = delete;
  ~InitialMap() { std::free(nodes); }
};

#endif  // PAIRREG_BATCH_PAIR_INPUTS_H
