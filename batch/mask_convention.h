// mask_convention.h -- where a batch finds an image's mask: beside it, in a folder named masks.
#ifndef PAIRREG_BATCH_MASK_CONVENTION_H
#define PAIRREG_BATCH_MASK_CONVENTION_H

#include <string>

// The mask of the image at `imagePath`: masks/<stem>.pbm, .pbm.gz, .png,
// .tif, .tiff or .pgm in the image's folder (the first that exists), or ""
// when there is none. The pair list keeps the driver's three names a
// line, so masks are found by name rather than listed.
std::string MaskBeside(const std::string &imagePath);

#endif  // PAIRREG_BATCH_MASK_CONVENTION_H
