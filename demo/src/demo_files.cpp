// demo_files.cpp -- writes a demo pair as a ready folder: images, true map, identity initial map and pair list.
#include <pairreg/demopair.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pairreg/picfile.h>

namespace {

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

bool WritePairList(const std::string &path, char *error) {
  FILE *fp = std::fopen(path.c_str(), "w");
  const bool written = fp != nullptr && std::fputs("image.pgm reference.pgm identity\n", fp) >= 0;
  if ((fp != nullptr && std::fclose(fp) != 0) || !written) {
    std::snprintf(error, 4096, "Could not write %.4000s\n", path.c_str());
    return false;
  }
  return true;
}

// A PBM's set bits are black; black marks what registration must not use.
bool WriteMask(const DemoPair *pair, const std::string &path, char *error) {
  if (pair->mask == nullptr) return true;
  const int size = pair->size, rowBytes = (size + 7) / 8;
  auto *bits = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(rowBytes) * size, 1));
  if (bits == nullptr) {
    std::snprintf(error, 4096, "Out of memory for the mask's bitmap\n");
    return false;
  }
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (pair->mask[static_cast<std::size_t>(y) * size + x] == 0)
        bits[static_cast<std::size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x % 8);
  const bool written = WriteBitmap(path.c_str(), bits, size, size, 0, error) != 0;
  std::free(bits);
  return written;
}

}  // namespace

extern "C" int WriteDemoPair(const DemoPair *pair, const char *folder, char *error) {
  const std::string base = std::string(folder) + "/";
  const std::string cmaps = base + "cmaps";
  if (mkdir(cmaps.c_str(), 0777) != 0 && errno != EEXIST) {
    std::snprintf(error, 4096, "Could not create folder %.4000s\n", cmaps.c_str());
    return 0;
  }
  return WriteImage((base + "image.pgm").c_str(), pair->image, pair->size, pair->size, 0, error) &&
         WriteImage((base + "reference.pgm").c_str(), pair->reference, pair->size, pair->size, 0,
                    error) &&
         WriteMap((base + "truth.map").c_str(), pair->truth, pair->truthLevel, pair->truthWidth,
                  pair->truthHeight, 0, 0, "image.pgm", "reference.pgm", 0, error) &&
         WriteMask(pair, base + "mask.pbm", error) &&
         WriteIdentityMap(pair, cmaps + "/identity.map", error) &&
         WritePairList(base + "pairs.lst", error);
}
