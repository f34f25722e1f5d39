// phase_correlation.cpp -- the whitened cross-power spectrum of two planes and its peak.
#include "phase_correlation.h"

#include <cmath>
#include <cstddef>

namespace pairreg {

namespace {

using Complex = std::complex<float>;

// A shift index in -side/2 .. side/2 - 1.
int Signed(int index, int side) { return index >= side / 2 ? index - side : index; }

// The offset of a parabola's top through three samples around the middle.
double ParabolaTop(double left, double middle, double right) {
  const double bend = left - 2 * middle + right;
  if (bend >= 0) return 0.0;
  return 0.5 * (left - right) / bend;
}

}  // namespace

Spectrum SpectrumOf(const std::vector<float> &plane, int width, int height, int side) {
  const RealSquare square = NewRealSquare(side);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      square[static_cast<std::size_t>(y) * side + x] = plane[static_cast<std::size_t>(y) * width + x];
  Spectrum spectrum{side, NewHalfSpectrum(side)};
  ForwardTransform(side, square.get(), spectrum.values.get());
  return spectrum;
}

Peak CorrelationPeak(const Spectrum &a, const Spectrum &b) {
  const int side = a.side;
  const std::size_t count = HalfSpectrumSize(side);
  const HalfSpectrum whitened = NewHalfSpectrum(side);
  for (std::size_t i = 0; i < count; ++i) {
    // Written out: std::complex's product checks for infinities on every call.
    const float ar = a.values[i].real(), ai = a.values[i].imag();
    const float br = b.values[i].real(), bi = b.values[i].imag();
    const float re = ar * br + ai * bi, im = ai * br - ar * bi;
    const float magnitude = std::sqrt(re * re + im * im);
    whitened[i] = magnitude > 1e-12f ? Complex(re / magnitude, im / magnitude) : Complex(0, 0);
  }
  const RealSquare cross = NewRealSquare(side);
  BackwardTransform(side, whitened.get(), cross.get());
  const std::size_t pixels = static_cast<std::size_t>(side) * side;
  std::size_t best = 0;
  for (std::size_t i = 1; i < pixels; ++i)
    if (cross[i] > cross[best]) best = i;
  const int bx = static_cast<int>(best % side), by = static_cast<int>(best / side);
  // The backward transform leaves out the 1 / side^2.
  auto at = [&](int x, int y) {
    return cross[static_cast<std::size_t>((y + side) % side) * side + (x + side) % side] /
           static_cast<double>(pixels);
  };
  Peak peak;
  peak.height = at(bx, by);
  peak.dx = Signed(bx, side) + ParabolaTop(at(bx - 1, by), peak.height, at(bx + 1, by));
  peak.dy = Signed(by, side) + ParabolaTop(at(bx, by - 1), peak.height, at(bx, by + 1));
  return peak;
}

}  // namespace pairreg
