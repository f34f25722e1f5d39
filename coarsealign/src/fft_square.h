// fft_square.h -- real 2-D FFTs of side x side squares by FFTW, each side planned once for the process.
#ifndef PAIRREG_COARSEALIGN_FFT_SQUARE_H
#define PAIRREG_COARSEALIGN_FFT_SQUARE_H

#include <complex>
#include <cstddef>
#include <memory>

namespace pairreg {

struct FftwFree {
  void operator()(void *block) const;
};

// Blocks aligned as FFTW's plans expect, zeroed.
using RealSquare = std::unique_ptr<float[], FftwFree>;
using HalfSpectrum = std::unique_ptr<std::complex<float>[], FftwFree>;

// side * side values, row-major.
RealSquare NewRealSquare(int side);
// The non-negative half of a real square's spectrum: side rows of
// side / 2 + 1 values.
HalfSpectrum NewHalfSpectrum(int side);
std::size_t HalfSpectrumSize(int side);

void ForwardTransform(int side, float *square, std::complex<float> *spectrum);
// The inverse without the 1 / side^2; it overwrites `spectrum`.
void BackwardTransform(int side, std::complex<float> *spectrum, float *square);

}  // namespace pairreg

#endif  // PAIRREG_COARSEALIGN_FFT_SQUARE_H
