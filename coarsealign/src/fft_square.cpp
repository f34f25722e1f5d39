// fft_square.cpp -- FFTW plans of each side, made once under a lock and shared by every thread.
#include "fft_square.h"

#include <fftw3.h>

#include <map>
#include <new>
#include <mutex>
#include <utility>

namespace pairreg {

namespace {

struct Plans {
  fftwf_plan forward = nullptr, backward = nullptr;
};

// FFTW's planner is not thread-safe; executing a plan on new arrays is.
// FFTW_ESTIMATE makes the same plan every time, so the sums are done in the
// same order in every run: results never depend on timing.
const Plans &PlansFor(int side) {
  static std::mutex lock;
  static std::map<int, Plans> made;
  const std::lock_guard<std::mutex> hold(lock);
  Plans &plans = made[side];
  if (plans.forward == nullptr) {
    const RealSquare square = NewRealSquare(side);
    const HalfSpectrum spectrum = NewHalfSpectrum(side);
    auto *complex = reinterpret_cast<fftwf_complex *>(spectrum.get());
    plans.forward = fftwf_plan_dft_r2c_2d(side, side, square.get(), complex, FFTW_ESTIMATE);
    plans.backward = fftwf_plan_dft_c2r_2d(side, side, complex, square.get(), FFTW_ESTIMATE);
  }
  return plans;
}

template <typename T>
std::unique_ptr<T[], FftwFree> Zeroed(std::size_t count) {
  T *block = static_cast<T *>(fftwf_malloc(sizeof(T) * count));
  if (block == nullptr) throw std::bad_alloc();
  for (std::size_t i = 0; i < count; ++i) block[i] = T();
  return std::unique_ptr<T[], FftwFree>(block);
}

}  // namespace

void FftwFree::operator()(void *block) const { fftwf_free(block); }

std::size_t HalfSpectrumSize(int side) {
  return static_cast<std::size_t>(side) * (side / 2 + 1);
}

RealSquare NewRealSquare(int side) {
  return Zeroed<float>(static_cast<std::size_t>(side) * side);
}

HalfSpectrum NewHalfSpectrum(int side) { return Zeroed<std::complex<float>>(HalfSpectrumSize(side)); }

void ForwardTransform(int side, float *square, std::complex<float> *spectrum) {
  fftwf_execute_dft_r2c(PlansFor(side).forward, square, reinterpret_cast<fftwf_complex *>(spectrum));
}

void BackwardTransform(int side, std::complex<float> *spectrum, float *square) {
  fftwf_execute_dft_c2r(PlansFor(side).backward, reinterpret_cast<fftwf_complex *>(spectrum), square);
}

}  // namespace pairreg
