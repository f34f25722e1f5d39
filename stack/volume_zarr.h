// volume_zarr.h -- the stack's volume as OME-Zarr: what the omezarr writer is told of it, and its rendered pages as the writer takes them.
#ifndef PAIRREG_STACK_VOLUME_ZARR_H
#define PAIRREG_STACK_VOLUME_ZARR_H

#include <pairreg/omezarr.h>
#include <pairreg/stackrender.h>

#include <string>
#include <vector>

#include "stack_sections.h"

// Whether `path` names an OME-Zarr volume (it ends in .zarr).
bool IsZarrVolume(const std::string &path);

// What the volume is drawn from: each section's image and map, and how it
// is rendered. A partial volume of the same description is resumed.
std::string VolumeSource(const std::vector<StackSectionFile> &sections, const std::string &mapsDir,
                         const std::string &rendering);

// The volume of `sections` width x height pages of `bits` (8 or 16), its
// source still to be told.
pairreg::OmeZarrVolume ZarrVolumeOf(int width, int height, int sections, int bits,
                                    const pairreg::VoxelSize &voxel);

// A rendered page as the omezarr writer takes it.
pairreg::OmeZarrSection ZarrSectionOf(pairreg::GrayPage page);

#endif  // PAIRREG_STACK_VOLUME_ZARR_H
