// units_binding.cpp -- the length units a voxel size may be told in, as pairreg_stack's --unit takes them.
#include <pairreg/voxel_size.h>

#include "bindings.h"

void BindUnits(nb::module_ &m) {
  m.def("canonical_length_unit", &pairreg::CanonicalLengthUnit);
  m.def("known_length_units", &pairreg::KnownLengthUnits);
}
