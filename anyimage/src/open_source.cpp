// open_source.cpp -- the decoder for a file, chosen by its content rather than its name.
#include "file_kind.h"
#include "image_path.h"
#include "row_source.h"

namespace anyimage {

// Turns a name into an opened decoder in two steps: FindImageFile settles the path, then the kind
// SniffFileKind reports for it picks the opener. The first step to fail ends the chain, and its
// text is returned.
std::string OpenRowSource(const std::string &name, std::unique_ptr<RowSource> *source) {
  std::string path;
  if (std::string why = FindImageFile(name, NameUse::kImage, &path); !why.empty()) return why;
  return OpenFoundSource(path, source);
}

std::string OpenFoundSource(const std::string &path, std::unique_ptr<RowSource> *source) {
  FileKind kind = FileKind::kUnknown;
  if (std::string why = SniffFileKind(path, &kind); !why.empty()) return why;
  switch (kind) {
    case FileKind::kTiff:
      return OpenTiffSource(path, source);
    case FileKind::kPng:
      return OpenPngSource(path, source);
    case FileKind::kPgm:
      return OpenPgmSource(path, source);
    case FileKind::kJpeg:
      return OpenJpegSource(path, source);
    // PBM and gzip files end here too: OpenMask takes those two kinds itself before it calls this
    // function.
    default:
      return path + ": not an image this reader knows (TIFF, BigTIFF, PNG, binary PGM or JPEG)";
  }
}

}  // namespace anyimage
