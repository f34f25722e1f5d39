// reslice_panels.h -- where the panels of a stack's reslice picture and each section's rows lie, by the layout pictures.h gives, for tests that read one back.
#ifndef PAIRREG_TESTS_RESLICE_PANELS_H
#define PAIRREG_TESTS_RESLICE_PANELS_H

#include "png_reading.h"

namespace pairreg_test {

constexpr int kResliceMargin = 8, kResliceLabelStrip = 12;

// Columns: 0 before, 1 after; rows: 0 XZ, 1 YZ.
struct ReslicePanels {
  int side, block, rowsPerSection;

  int Left(int column) const { return kResliceMargin + column * (side + kResliceMargin); }
  int LabelTop(int row) const { return kResliceMargin + row * (block + kResliceMargin); }
  // The first of section k's rows, in a stack of at most 1000 sections.
  int SectionTop(int row, int k) const {
    return LabelTop(row) + kResliceLabelStrip + k * rowsPerSection;
  }
};

// The panels of a picture of `count` sections, from its size.
inline ReslicePanels PanelsOf(const PngPicture &picture, int count) {
  const int side = (picture.width - 3 * kResliceMargin) / 2;
  const int block = (picture.height - 3 * kResliceMargin) / 2;
  return {side, block, (block - kResliceLabelStrip) / count};
}

}  // namespace pairreg_test

#endif  // PAIRREG_TESTS_RESLICE_PANELS_H
