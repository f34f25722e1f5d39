// imagej_description.h -- the ImageDescription through which ImageJ (and tifffile) read a TIFF as a stack of a known scale.
#ifndef PAIRREG_STACKRENDER_IMAGEJ_DESCRIPTION_H
#define PAIRREG_STACKRENDER_IMAGEJ_DESCRIPTION_H

#include <pairreg/voxel_size.h>

#include <string>

namespace stackrender {

// The first page's description for a file of `pages` pages (0 for a lone
// image) of voxels of `voxel`; "" when there is nothing to say: a lone
// image of no known voxel size.
std::string ImageJDescription(int pages, const pairreg::VoxelSize &voxel);

}  // namespace stackrender

#endif  // PAIRREG_STACKRENDER_IMAGEJ_DESCRIPTION_H
