// pair_inputs.h -- a pair's images, masks and initial map as the tools read them, at the resolution they are registered at.
#ifndef PAIRREG_BATCH_PAIR_INPUTS_H
#define PAIRREG_BATCH_PAIR_INPUTS_H

#include <pairreg/anyimage.h>
#include <pairreg/map_types.h>
#include <pairreg/refine.h>

#include <cstdlib>
#include <vector>

// An image with its mask (empty: every pixel usable).
struct Section {
  pairreg::GrayImage image;
  std::vector<unsigned char> mask;
  int fileWidth = 0, fileHeight = 0;  // the file's own size, before any scale

  SectionImage View() const {
    return {image.width, image.height, image.pixels.data(), mask.empty() ? nullptr : mask.data()};
  }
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
