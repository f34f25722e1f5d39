// image_path.h -- the file an image or mask name stands for, found as the file library finds a basename.
#ifndef PAIRREG_ANYIMAGE_IMAGE_PATH_H
#define PAIRREG_ANYIMAGE_IMAGE_PATH_H

#include <string>

namespace anyimage {

enum class NameUse { kImage, kMask };

// "" and the file `name` stands for in `path`: `name` itself when it
// exists; otherwise, for a name that does not end in an extension of the
// readers, the first existing of `name` completed with the file library's
// extensions in their order (.tif .tiff .TIF .TIFF .pgm .PGM .jpg .jpeg
// .JPG .JPEG, then .png .PNG; a mask tries .pbm and .pbm.gz first). The
// search always starts at the first extension: unlike the file library it
// keeps no state, so threads may share it. One line naming `name` when no
// file is found.
std::string FindImageFile(const std::string &name, NameUse use, std::string *path);

}  // namespace anyimage

#endif  // PAIRREG_ANYIMAGE_IMAGE_PATH_H
