// gray_arrays.h -- numpy images (uint8 or uint16) taken in as the tools take image files.
#ifndef PAIRREG_PYTHON_GRAY_ARRAYS_H
#define PAIRREG_PYTHON_GRAY_ARRAYS_H

#include <pairreg/anyimage.h>

#include "bindings.h"

// A uint8 or uint16 image, only read (so read-only arrays pass); the
// Python layer makes it contiguous.
using AnyImage = nb::ndarray<nb::ro, nb::ndim<2>, nb::c_contig, nb::device::cpu>;

// The samples of `image`, or a ValueError naming `name` for another dtype.
pairreg::GraySamples SamplesOf(const std::string &name, const AnyImage &image);

// The gray range LO HI, given when both are numbers (NaN: not given).
pairreg::GrayRange RangeOf(double low, double high);

#endif  // PAIRREG_PYTHON_GRAY_ARRAYS_H
