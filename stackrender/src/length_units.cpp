// length_units.cpp -- the length units a voxel size may be told in: their canonical names, usual spellings and ImageJ names.
#include <pairreg/voxel_size.h>

#include <cmath>

#include "length_units.h"

namespace {

struct LengthUnit {
  const char *canonical;  // OME-NGFF's name
  const char *imagej;     // ASCII, as an ImageJ description holds it
  const char *spellings[4];
};

// ImageJ turns "um" into "µm" as it reads a description (its Calibration
// does), so that Fiji shows the micro sign while the file stays ASCII; the
// other units ImageJ shows as they are written.
const LengthUnit kUnits[] = {
    {"picometer", "pm", {"pm", "picometre"}},
    {"angstrom", "angstrom", {"\xc3\x85", "\xe2\x84\xab"}},  // Å as a letter and as a sign
    {"nanometer", "nm", {"nm", "nanometre"}},
    {"micrometer", "um", {"um", "\xc2\xb5m", "\xce\xbcm", "micron"}},  // micro sign, Greek mu
    {"millimeter", "mm", {"mm", "millimetre"}},
    {"centimeter", "cm", {"cm", "centimetre"}},
    {"meter", "m", {"m", "metre"}},
};

const LengthUnit *Find(const std::string &spelling) {
  for (const LengthUnit &unit : kUnits) {
    if (spelling == unit.canonical) return &unit;
    for (const char *other : unit.spellings)
      if (other != nullptr && spelling == other) return &unit;
  }
  return nullptr;
}

bool Positive(double size) { return std::isfinite(size) && size > 0; }

}  // namespace

namespace pairreg {

std::string CanonicalLengthUnit(const std::string &spelling) {
  const LengthUnit *unit = Find(spelling);
  return unit == nullptr ? "" : unit->canonical;
}

std::string KnownLengthUnits() {
  std::string names;
  for (const LengthUnit &unit : kUnits)
    names += (names.empty() ? "" : ", ") + std::string(unit.canonical);
  return names;
}

std::string CheckVoxelSize(const VoxelSize &voxel) {
  if (!voxel.Known()) return "";
  if (!Positive(voxel.z) || !Positive(voxel.y) || !Positive(voxel.x))
    return "a voxel size must be three positive numbers";
  if (!voxel.unit.empty() && CanonicalLengthUnit(voxel.unit) != voxel.unit)
    return "unknown length unit " + voxel.unit + " (" + KnownLengthUnits() + ")";
  return "";
}

}  // namespace pairreg

namespace stackrender {

std::string ImageJUnit(const std::string &canonical) {
  const LengthUnit *unit = Find(canonical);
  return unit == nullptr ? "" : unit->imagej;
}

}  // namespace stackrender
