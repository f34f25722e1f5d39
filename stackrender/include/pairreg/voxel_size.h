// voxel_size.h -- the physical size of a volume's voxels, and the length units it may be told in.
#ifndef PAIRREG_VOXEL_SIZE_H
#define PAIRREG_VOXEL_SIZE_H

#include <string>

namespace pairreg {

// The size of one voxel along z, y and x in `unit`, all 0 when it is not
// known. `unit` is a canonical name (see CanonicalLengthUnit), or "" when
// the sizes are in no named unit.
struct VoxelSize {
  double z = 0, y = 0, x = 0;
  std::string unit;

  bool Known() const { return z != 0 || y != 0 || x != 0 || !unit.empty(); }
};

// The canonical name ("nanometer", "micrometer", ...: the names OME-NGFF
// takes) of a length unit given by that name or a usual spelling of it
// ("nm", "um", "µm", "micron", "micrometre"); "" when the unit is not one
// of those known.
std::string CanonicalLengthUnit(const std::string &spelling);

// The canonical names, comma-separated, for messages.
std::string KnownLengthUnits();

// "" when `voxel` is unknown or each size is a positive finite number and
// its unit canonical (or ""); else why not, in a few words.
std::string CheckVoxelSize(const VoxelSize &voxel);

}  // namespace pairreg

#endif  // PAIRREG_VOXEL_SIZE_H
