// volume_ncc.cpp -- how alike each section of an aligned volume is to the next: each adjacent pair's NCC where both hold data, then their mean and minimum.
// Usage: volume_ncc VOLUME.tif | LIST  (a volume as pairreg_stack --volume writes it, 0 outside
// the sections; or a list of images, one a line, compared over all their pixels)
#include <pairreg/sectionncc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "volume_images.h"

namespace {

struct Tally {
  double sum = 0, least = INFINITY;
  int pairs = 0, leastAt = -1;

  void Add(double ncc, int z) {
    if (!std::isfinite(ncc)) return;
    sum += ncc;
    ++pairs;
    if (ncc < least) least = ncc, leastAt = z;
  }
};

int Fail(const std::string &line) {
  std::fprintf(stderr, "volume_ncc: %s\n", line.c_str());
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) return Fail("usage: volume_ncc VOLUME.tif | LIST");
  VolumeImages images;
  std::string error = images.Open(argv[1]);
  if (!error.empty()) return Fail(error);
  pairreg::CoveredImage previous, current;
  Tally tally;
  std::printf("z\tncc\toverlap_px\n");
  for (int z = 0; images.Next(&current, &error); ++z) {
    if (z > 0) {
      pairreg::OverlapNcc result;
      error = pairreg::CorrelateOverlap(previous, current, &result);
      if (!error.empty()) return Fail(argv[1] + (": section " + std::to_string(z) + ": " + error));
      std::printf("%d\t%.4f\t%lld\n", z, result.ncc, result.overlap);
      tally.Add(result.ncc, z);
    }
    std::swap(previous, current);
  }
  if (!error.empty()) return Fail(error);
  if (tally.pairs == 0) return Fail(std::string(argv[1]) + ": no two sections overlap");
  std::printf("# %d pairs: mean %.4f, min %.4f (z %d with z %d)\n", tally.pairs,
              tally.sum / tally.pairs, tally.least, tally.leastAt - 1, tally.leastAt);
  return 0;
}
