// gray_arrays.cpp -- a numpy image's samples as anyimage reads them.
#include "gray_arrays.h"

#include <cmath>

// Describes a numpy image and its gray range in the form the image reader takes. The samples point
// into the array's own memory, so the array must outlive them; rows are axis 0, so the width is
// shape(1).
pairreg::GraySamples SamplesOf(const std::string &name, const AnyImage &image) {
  pairreg::GraySamples samples;
  if (image.dtype() == nb::dtype<uint8_t>()) {
    samples.bits = 8;
  } else if (image.dtype() == nb::dtype<uint16_t>()) {
    samples.bits = 16;
  } else {
    RaiseValue(name + ": the array must be uint8 or uint16");
  }
  samples.data = image.data();
  samples.width = static_cast<int>(image.shape(1));
  samples.height = static_cast<int>(image.shape(0));
  return samples;
}

pairreg::GrayRange RangeOf(double low, double high) {
  pairreg::GrayRange range;
  // One NaN is enough to drop the range: low 10 with high NaN leaves given false.
  range.given = !std::isnan(low) && !std::isnan(high);
  range.low = low;
  range.high = high;
  return range;
}
