// overlap_ncc.cpp -- CorrelateOverlap: sums over the common pixels in one pass, in integers so that no order of adding changes the figure.
#include <pairreg/sectionncc.h>

#include <cstdint>

namespace pairreg {
namespace {

// With zeroIsData every pixel is marked as covered; without it a pixel of gray 0 is left out.
CoveredImage Covered(GrayImage image, bool zeroIsData) {
  CoveredImage result;
  result.covered.resize(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    result.covered[i] = zeroIsData || image.pixels[i] != 0;
  // The move comes last because the loop above still reads image.pixels.
  result.image = std::move(image);
  return result;
}

std::string SizeOf(const CoveredImage &image) {
  return std::to_string(image.image.width) + " x " + std::to_string(image.image.height);
}

// CorrelateOverlap indexes four arrays with one counter, so each must hold exactly width * height
// entries.
bool Consistent(const CoveredImage &image) {
  const std::size_t pixels = static_cast<std::size_t>(image.image.width) * image.image.height;
  return image.image.pixels.size() == pixels && image.covered.size() == pixels;
}

}  // namespace

CoveredImage CoveredEverywhere(GrayImage image) { return Covered(std::move(image), true); }

CoveredImage CoveredWhereNonZero(GrayImage image) { return Covered(std::move(image), false); }

// On an error message *result is left untouched; "" means it was written, though ncc may still be
// NaN.
std::string CorrelateOverlap(const CoveredImage &a, const CoveredImage &b, OverlapNcc *result) {
  if (!Consistent(a) || !Consistent(b))
    return "cannot correlate an image whose pixels or coverage do not fill its size";
  if (a.image.width != b.image.width || a.image.height != b.image.height)
    return "cannot correlate images of " + SizeOf(a) + " and " + SizeOf(b) + " pixels";
  // 8-bit products summed over fewer than 2^47 pixels fit 64 bits.
  std::uint64_t count = 0, sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
  for (std::size_t i = 0; i < a.covered.size(); ++i) {
    if (!a.covered[i] || !b.covered[i]) continue;
    const std::uint64_t va = a.image.pixels[i], vb = b.image.pixels[i];
    ++count;
    sumA += va, sumB += vb;
    sumAA += va * va, sumBB += vb * vb, sumAB += va * vb;
  }
  *result = OverlapNcc();
  result->overlap = static_cast<long long>(count);
  // Too small an overlap is not an error: the count is reported and ncc stays NaN.
  if (result->overlap < kFewestOverlapPixels) return "";
  const double n = static_cast<double>(count);
  // This is n * n times the variance, and that factor cancels in the quotient below. With 32
  // pixels of 0 and 32 of 2, it is 64 * 128 - 64 * 64 = 4096, or 64 * 64 times a variance of 1.
  const double varA = n * static_cast<double>(sumAA) - static_cast<double>(sumA) * sumA;
  const double varB = n * static_cast<double>(sumBB) - static_cast<double>(sumB) * sumB;
  const double cov = n * static_cast<double>(sumAB) - static_cast<double>(sumA) * sumB;
  // A flat image has zero variance, so the test avoids dividing by zero and leaves NaN.
  if (varA > 0 && varB > 0) result->ncc = cov / std::sqrt(varA * varB);
  return "";
}

}  // namespace pairreg
