// volume_folder.h -- the volume's folders: which one pairreg wrote, small files written whole, the partial folder put in place.
#ifndef PAIRREG_OMEZARR_VOLUME_FOLDER_H
#define PAIRREG_OMEZARR_VOLUME_FOLDER_H

#include <string>

namespace omezarr {

// Whether `path` is a folder whose .zattrs carries pairreg's volume mark.
bool IsPairregVolume(const std::string &path);

// `text` into `file` through a temporary beside it, renamed into place.
std::string WriteTextWhole(const std::string &file, const std::string &text);

// The whole content of `file`, "" when it cannot be read.
std::string ReadText(const std::string &file);

// `partial` takes the name `path`; a volume already there is moved aside
// first and removed once the new one is in place. "" or one line.
std::string PutInPlace(const std::string &partial, const std::string &path);

}  // namespace omezarr

#endif  // PAIRREG_OMEZARR_VOLUME_FOLDER_H
