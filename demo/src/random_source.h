// random_source.h -- the demo generator's own reproducible random numbers (never drand48, which the aligners use).
#ifndef PAIRREG_DEMOPAIR_RANDOM_SOURCE_H
#define PAIRREG_DEMOPAIR_RANDOM_SOURCE_H

#include <cmath>
#include <cstdint>
#include <random>

namespace demopair {

// mt19937_64 is specified bit for bit by the standard; the conversions
// below are our own, so a seed gives the same pair with any library.
class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1), 53 random bits.
  double Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double Uniform(double low, double high) { return low + (high - low) * Unit(); }
  // Standard normal (Box-Muller); 1 - Unit() keeps the logarithm finite.
  double Normal() {
    const double radius = std::sqrt(-2.0 * std::log(1.0 - Unit()));
    return radius * std::cos(2.0 * M_PI * Unit());
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_RANDOM_SOURCE_H
