// image_path.cpp -- the file an image or mask name stands for, found as the file library finds a basename.
#include "image_path.h"

#include <pairreg/anyimage.h>

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace anyimage {
namespace {

// The file library's basename order, so that a list written for
// pairreg_host finds the same files; PNG, which only this reader reads,
// comes last.
const std::vector<const char *> kImageExtensions = {".tif", ".tiff", ".TIF",  ".TIFF",
                                                    ".pgm", ".PGM",  ".jpg",  ".jpeg",
                                                    ".JPG", ".JPEG", ".png", ".PNG"};
const std::vector<const char *> kMaskExtensions = {".pbm", ".pbm.gz"};

bool Exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool EndsWithAnyCase(const std::string &name, const char *ending) {
  const std::size_t length = std::strlen(ending);
  return name.size() > length && strcasecmp(name.c_str() + name.size() - length, ending) == 0;
}

std::vector<const char *> ExtensionsFor(NameUse use) {
  std::vector<const char *> extensions;
  if (use == NameUse::kMask) extensions = kMaskExtensions;
  extensions.insert(extensions.end(), kImageExtensions.begin(), kImageExtensions.end());
  return extensions;
}

std::string Missing(const std::string &name, const std::string &why) {
  return name + ": cannot open: " + why;
}

}  // namespace

std::string FindImageFile(const std::string &name, NameUse use, std::string *path) {
  if (Exists(name)) {
    *path = name;
    return "";
  }
  const std::string why = std::strerror(errno);
  const std::vector<const char *> extensions = ExtensionsFor(use);
  for (const char *extension : extensions) {
    if (EndsWithAnyCase(name, extension)) return Missing(name, why);
  }
  for (const char *extension : extensions) {
    if (Exists(name + extension)) {
      *path = name + extension;
      return "";
    }
  }
  return Missing(name, why + ", nor with an image extension (" +
                           std::string(use == NameUse::kMask ? ".pbm, .pbm.gz, " : "") +
                           ".tif, .tiff, .pgm, .jpg, .jpeg, .png, in either case)");
}

}  // namespace anyimage

namespace pairreg {

std::string FindSectionFile(const std::string &name, std::string *path) {
  return anyimage::FindImageFile(name, anyimage::NameUse::kImage, path);
}

std::string FindMaskFile(const std::string &name, std::string *path) {
  return anyimage::FindImageFile(name, anyimage::NameUse::kMask, path);
}

}  // namespace pairreg
