// volume_zarr.h -- the stack's volume as OME-Zarr: its rendered pages handed to the omezarr writer, lost sections as absent chunks.
#ifndef PAIRREG_STACK_VOLUME_ZARR_H
#define PAIRREG_STACK_VOLUME_ZARR_H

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

// The volume of width x height pages of `bits` (8 or 16) at `path`, a
// page asked of `page` for each present section in turn. Returns "" or
// one line.
std::string WriteVolumeZarr(const std::string &path, const std::vector<StackSectionFile> &sections,
                            int width, int height, int bits, const pairreg::VoxelSize &voxel,
                            const std::string &source, const pairreg::GrayPageSource &page);

#endif  // PAIRREG_STACK_VOLUME_ZARR_H
