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
};

// The peak of the whitened cross-correlation of a with b, located to a
// fraction of a pixel.
Peak CorrelationPeak(const Spectrum &a, const Spectrum &b);

}  // namespace pairreg

#endif  // PAIRREG_COARSEALIGN_PHASE_CORRELATION_H
