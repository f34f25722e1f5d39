// volume_zarr.cpp -- each present section rendered and handed on as 8- or 16-bit pages; the sources named by their files' contents.
#include "volume_zarr.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

std::string Contents(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An image is named by its size and time, not read again (a caller's
// samples, which have neither, by their hash); a map, rewritten by every
// solve, by what it holds.
std::string FileIdentity(const pairreg::ImageInput &input) {
  const std::string &file = input.path;
  if (input.samples) {
    std::string print;
    return file + " " + (input.samples->Fingerprint(&print).empty() ? print : "unreadable");
  }
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return file + " absent";
  return file + " " + std::to_string(status.st_size) + " " + std::to_string(status.st_mtime);
}

}  // namespace

bool IsZarrVolume(const std::string &path) {
  const std::size_t length = std::strlen(".zarr");
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name.size() > length && strcasecmp(name.c_str() + name.size() - length, ".zarr") == 0;
}

std::string VolumeSource(const std::vector<StackSectionFile> &sections, const std::string &mapsDir,
                         const std::string &rendering) {
  std::string source = rendering;
  for (const StackSectionFile &section : sections) {
    if (section.entry.missing) {
      source += "\nmissing";
      continue;
    }
    const std::string map = Contents(mapsDir + "/" + section.stem + ".map");
    source += "\n" + FileIdentity(section.entry.imagePath) + " map " +
              std::to_string(std::hash<std::string>()(map));
  }
  return source;
}

pairreg::OmeZarrVolume ZarrVolumeOf(int width, int height, int sections, int bits,
                                    const pairreg::VoxelSize &voxel) {
  pairreg::OmeZarrVolume volume;
  volume.width = width;
  volume.height = height;
  volume.sections = sections;
  volume.sample = bits == 16 ? pairreg::ZarrSample::kUint16 : pairreg::ZarrSample::kUint8;
  volume.voxel = voxel;
  return volume;
}

pairreg::OmeZarrSection ZarrSectionOf(pairreg::GrayPage page) {
  pairreg::OmeZarrSection section;
  section.width = page.width;
  section.height = page.height;
  section.u8 = std::move(page.pixels8);
  section.u16 = std::move(page.pixels16);
  return section;
}
