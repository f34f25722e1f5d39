// sectionncc.h -- the normalised cross-correlation of two images of one frame over the pixels both hold data at.
//
// An aligned stack has no truth to be measured against, but neighbouring
// sections show nearly the same tissue: where the alignment holds, they
// correlate; a fold, a swapped section or a broken link shows as a drop.
// The images say explicitly where they hold data, since gray 0 is also a
// value tissue can take.
#ifndef PAIRREG_SECTIONNCC_H
#define PAIRREG_SECTIONNCC_H

#include <pairreg/anyimage.h>

#include <cmath>
#include <string>
#include <vector>

namespace pairreg {

// An image and where it holds data: covered[i] non-zero where pixels[i] is
// part of the section (not outside it, not masked).
struct CoveredImage {
  GrayImage image;
  std::vector<unsigned char> covered;
};

// Every pixel holds data: a raw section.
CoveredImage CoveredEverywhere(GrayImage image);
// Only the non-zero pixels hold data: a page of a rendered volume, whose
// outside is 0.
CoveredImage CoveredWhereNonZero(GrayImage image);

struct OverlapNcc {
  double ncc = NAN;       // NaN when the overlap is too small or flat in either image
  long long overlap = 0;  // pixels both cover
};

// Overlaps of fewer pixels than this give no correlation worth reading.
constexpr long long kFewestOverlapPixels = 64;

// The correlation of `a` and `b`, which must be of one size. Returns "" or
// one line.
std::string CorrelateOverlap(const CoveredImage &a, const CoveredImage &b, OverlapNcc *result);

}  // namespace pairreg

#endif  // PAIRREG_SECTIONNCC_H
