// scene_parts.h -- the drawing steps of the demo scene, for scenes that place their structures themselves.
#ifndef PAIRREG_DEMOPAIR_SCENE_PARTS_H
#define PAIRREG_DEMOPAIR_SCENE_PARTS_H

#include <vector>

#include "random_source.h"
#include "scene.h"

namespace demopair {

// Smooth interpolation weight of value noise: zero slope at the lattice.
inline double Fade(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise with lattice spacing `spacing` pixels and amplitude
// `amplitude` gray levels: its energy lies near wavelengths of twice the
// spacing, so three octaves give texture at three distinct scales.
void AddTexture(SceneRaster &scene, double spacing, double amplitude, RandomSource &random);

// Adds a lattice of `cells` x `cells` values, smoothly interpolated, as
// texture: raster pixel (x, y) lies at lattice position
// ((x + 0.5) / spacing + shift, (y + 0.5) / spacing + shift).
void AddLatticeTexture(SceneRaster &scene, const std::vector<float> &lattice, int cells,
                       double spacing, double shift, double amplitude);

// A cell: a closed outline r(theta) = radius * (1 + sum of three low
// harmonics), a thin dark membrane along it and a shifted gray inside.
// The centre is in raster pixels.
struct Cell {
  double cx, cy, radius;
  double wobble[3], phase[3];  // harmonics 2, 3, 4
  double interior;             // gray offset inside the outline
};
void AddCell(SceneRaster &scene, const Cell &cell);

// A vesicle centred at raster position (cx, cy): a small ring with a dark
// rim and a lighter core, or a dark blob.
void AddVesicle(SceneRaster &scene, double cx, double cy, double radius, bool ring);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SCENE_PARTS_H
