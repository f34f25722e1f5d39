// length_units.h -- how ImageJ names each length unit a volume's voxels may be told in.
#ifndef PAIRREG_STACKRENDER_LENGTH_UNITS_H
#define PAIRREG_STACKRENDER_LENGTH_UNITS_H

#include <string>

namespace stackrender {

// The unit for an ImageJ description's "unit=" of a canonical name ("" for
// ""): what ImageJ and Fiji show as that unit.
std::string ImageJUnit(const std::string &canonical);

}  // namespace stackrender

#endif  // PAIRREG_STACKRENDER_LENGTH_UNITS_H
