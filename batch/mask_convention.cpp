// mask_convention.cpp -- looks for an image's mask under the names the batch documents.
#include "mask_convention.h"

#include <sys/stat.h>

#include "batch_list.h"

std::string MaskBeside(const std::string &imagePath) {
  const std::size_t slash = imagePath.find_last_of('/');
  // The slash is kept: "a/b.tif" gives "a/", while a bare name gives "" and so a path relative to
  // the working directory.
  const std::string folder = slash == std::string::npos ? "" : imagePath.substr(0, slash + 1);
  const std::string stem = folder + "masks/" + StemOf(imagePath);
  static const char *const kExtensions[] = {".pbm", ".pbm.gz", ".png", ".tif", ".tiff", ".pgm"};
  for (const char *extension : kExtensions) {
    struct stat info {};
    const std::string path = stem + extension;
    // stat follows symbolic links, so a link to a regular file counts; a folder of that name is
    // passed over.
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return "";
}
