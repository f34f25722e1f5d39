// phase_correlation.cpp -- 2-D transforms by rows and columns of Eigen's FFT, and the whitened correlation's peak.
#include "phase_correlation.h"

#include <unsupported/Eigen/FFT>

#include <cmath>
#include <cstddef>

namespace pairreg {

namespace {

using Complex = std::complex<float>;

// Transforms the side x side square in place, forward or back.
void Transform2d(std::vector<Complex> *square, int side, bool inverse) {
  Eigen::FFT<float> fft;
  std::vector<Complex> line(side), out(side);
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < side; ++k) {
      // Rows first, then columns.
      for (int i = 0; i < side; ++i)
        line[i] = (*square)[pass == 0 ? static_cast<std::size_t>(k) * side + i
                                      : static_cast<std::size_t>(i) * side + k];
      if (inverse)
        fft.inv(out, line);
      else
        fft.fwd(out, line);
      for (int i = 0; i < side; ++i)
        (*square)[pass == 0 ? static_cast<std::size_t>(k) * side + i
                            : static_cast<std::size_t>(i) * side + k] = out[i];
    }
}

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
  Spectrum spectrum;
  spectrum.side = side;
  spectrum.values.assign(static_cast<std::size_t>(side) * side, Complex(0, 0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      spectrum.values[static_cast<std::size_t>(y) * side + x] =
          plane[static_cast<std::size_t>(y) * width + x];
  Transform2d(&spectrum.values, side, false);
  return spectrum;
}

Peak CorrelationPeak(const Spectrum &a, const Spectrum &b) {
  const int side = a.side;
  std::vector<Complex> cross(a.values.size());
  for (std::size_t i = 0; i < cross.size(); ++i) {
    const Complex product = a.values[i] * std::conj(b.values[i]);
    const float magnitude = std::abs(product);
    cross[i] = magnitude > 1e-12f ? product / magnitude : Complex(0, 0);
  }
  Transform2d(&cross, side, true);
  std::size_t best = 0;
  for (std::size_t i = 1; i < cross.size(); ++i)
    if (cross[i].real() > cross[best].real()) best = i;
  const int bx = static_cast<int>(best % side), by = static_cast<int>(best / side);
  auto at = [&](int x, int y) {
    return static_cast<double>(
        cross[static_cast<std::size_t>((y + side) % side) * side + (x + side) % side].real());
  };
  Peak peak;
  peak.height = at(bx, by);
  peak.dx = Signed(bx, side) + ParabolaTop(at(bx - 1, by), peak.height, at(bx + 1, by));
  peak.dy = Signed(by, side) + ParabolaTop(at(bx, by - 1), peak.height, at(bx, by + 1));
  return peak;
}

}  // namespace pairreg
