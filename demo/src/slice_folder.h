// slice_folder.h -- a folder of registered slices used as a demo stack's specimen: its image files in natural order, all one size.
#ifndef PAIRREG_DEMOPAIR_SLICE_FOLDER_H
#define PAIRREG_DEMOPAIR_SLICE_FOLDER_H

#include <string>
#include <vector>

namespace demopair {

// The folder's image files (.png, .tif, .tiff, .pgm, .jpg, .jpeg, any case)
// in natural order of their names: digit runs compare as numbers, so 2.png
// comes before 10.png. False with one line in `error` when the folder
// cannot be read or holds no image.
bool ListSlices(const std::string &folder, std::vector<std::string> *paths, char *error);

// The slices' common size, read from their headers; false with one line in
// `error` when one cannot be read or differs from the first.
bool SliceSize(const std::vector<std::string> &paths, int *width, int *height, char *error);

}  // namespace demopair

#endif  // PAIRREG_DEMOPAIR_SLICE_FOLDER_H
