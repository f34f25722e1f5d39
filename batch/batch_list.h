// batch_list.h -- the pairs of a batch: the driver's pairs.lst, with each pair's files resolved against the list's folder.
#ifndef PAIRREG_BATCH_LIST_H
#define PAIRREG_BATCH_LIST_H

#include <pairreg/sample_source.h>

#include <string>
#include <vector>

struct BatchPair {
  std::string image, reference;  // as written in the list: the map header's names
  pairreg::ImageInput imagePath, referencePath;  // files to read, or a caller's samples
  std::string initialMapPath;
  pairreg::ImageInput imageMaskPath, referenceMaskPath;  // empty when there is none
  std::string output;            // OUTDIR/<image>.map
};

// Reads `listPath` (pairreg_host's pairs.lst) and resolves names relative to
// its folder, initial maps as cmaps/<name>.map and masks by MaskBeside. Returns false with the
// reason in `error` when the list cannot be read, holds no pair or ends
// with a pair of fewer than three names.
bool LoadBatchList(const std::string &listPath, const std::string &outdir,
                   std::vector<BatchPair> *pairs, std::string *error);

// An image's last path component without its image extension (.tif .tiff
// .pgm .jpg .jpeg .png, any case).
std::string StemOf(const std::string &image);

// The map file name of an image: its stem, then ".map".
std::string MapNameOf(const std::string &image);

#endif  // PAIRREG_BATCH_LIST_H
