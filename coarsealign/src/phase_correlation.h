// phase_correlation.h -- the shift between two prepared planes: the peak of their whitened cross-correlation.
#ifndef PAIRREG_COARSEALIGN_PHASE_CORRELATION_H
#define PAIRREG_COARSEALIGN_PHASE_CORRELATION_H

#include <vector>

#include "fft_square.h"

namespace pairreg {

// A plane's spectrum on a side x side square (side a power of two, at least
// twice the plane's larger side, so that shifts do not wrap).
struct Spectrum {
  int side = 0;
  HalfSpectrum values;
};

Spectrum SpectrumOf(const std::vector<float> &plane, int width, int height, int side);

struct Peak {
  double dx = 0, dy = 0;  // where b's point lies in a: a(q + d) ~ b(q)
  double height = 0;
  // How far the peak stands above the rest of the surface, in robust
  // standard deviations of it (from its median and median absolute
  // deviation); 0 unless asked for.
  double significance = 0;
};

// The peak of the whitened cross-correlation of a with b, located to a
// fraction of a pixel.
Peak CorrelationPeak(const Spectrum &a, const Spectrum &b, bool significance = false);

}  // namespace pairreg

#endif  // PAIRREG_COARSEALIGN_PHASE_CORRELATION_H
