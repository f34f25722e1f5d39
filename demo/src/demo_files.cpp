// demo_files.cpp -- writes a demo pair as a ready folder: images, true map, identity initial map and pair list.
#include <pairreg/demopair.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pairreg/picfile.h>

#include "demo_folder.h"

namespace {

// Saves a finished pair as files through one chain of && calls, so the first failure stops the
// rest and leaves the files already written in place. The cmaps folder is made first because the
// identity map goes inside it, and since only that last folder is created, `folder` itself must
// already exist. The identity map is the one thing built here rather than taken from the pair, and
// it is freed whether or not writing it succeeds.
bool WriteIdentityMap(const DemoPair *pair, const std::string &path, char *error) {
  int level, width, height;
  MapElement *identity = DemoIdentityMap(pair->size, &level, &width, &height);
  if (identity == nullptr) {
    std::snprintf(error, 4096, "Out of memory for the identity map\n");
    return false;
  }
  const int written = WriteMap(path.c_str(), identity, level, width, height, 0, 0, "image.pgm",
                               "reference.pgm", 0, error);
  std::free(identity);
  return written != 0;
}

}  // namespace

extern "C" int WriteDemoPair(const DemoPair *pair, const char *folder, char *error) {
  const std::string base = std::string(folder) + "/";
  const std::string cmaps = base + "cmaps";
  if (!demopair::MakeFolder(cmaps, error)) return 0;
  // The list is written last, after the images and the map it names. A null mask counts as
  // success, so a pair without one simply gets no mask.pbm.
  return WriteImage((base + "image.pgm").c_str(), pair->image, pair->size, pair->size, 0, error) &&
         WriteImage((base + "reference.pgm").c_str(), pair->reference, pair->size, pair->size, 0,
                    error) &&
         WriteMap((base + "truth.map").c_str(), pair->truth, pair->truthLevel, pair->truthWidth,
                  pair->truthHeight, 0, 0, "image.pgm", "reference.pgm", 0, error) &&
         (pair->mask == nullptr ||
          demopair::WriteMaskBitmap(pair->mask, pair->size, base + "mask.pbm", error)) &&
         WriteIdentityMap(pair, cmaps + "/identity.map", error) &&
         demopair::WriteTextFile(base + "pairs.lst", "image.pgm reference.pgm identity\n", error);
}
