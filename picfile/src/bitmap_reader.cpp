// bitmap_reader.cpp -- ReadBitmapSize and ReadBitmap: bitmaps chosen by name or basename, whole or as a region.
#include <pairreg/picfile.h>

#include <cstdlib>

#include "bitmap_choice.h"
#include "bitmap_raster.h"
#include "bitmap_region.h"
#include "message.h"
#include "region.h"

namespace {

using picfile::BitmapChoice;
using picfile::kGzipPbm;

// Replaces the whole W x H bitmap in `*bitmap` by the wanted region, or
// frees it and fails; `filename` is the caller's name, quoted as given.
int CutRegion(const char *filename, unsigned char **bitmap, int *width,
              int *height, int xmin, int xmax, int ymin, int ymax, char *error) {
  const int W = *width, H = *height;
  picfile::Region region;
  if (!picfile::ResolveRegion(W, H, xmin, xmax, ymin, ymax, "bitmap", filename,
                              region, error)) {
    std::free(*bitmap);
    return 0;
  }
  // At most region.width bytes a row, so this product fits in an int too.
  const int bytes = region.height * picfile::BitmapRowBytes(region.width);
  auto *out = static_cast<unsigned char *>(std::malloc(bytes));
  if (out == nullptr) {
    std::free(*bitmap);
    picfile::ShownName room;
    return picfile::Fail(error,
                         "Could not allocate enough memory for requested bitmap subregion of %s\n",
                         picfile::Shown(filename, room));
  }
  picfile::CopyBitmapRegion(*bitmap, W, H, region, out);
  std::free(*bitmap);
  *bitmap = out;
  *width = region.width;
  *height = region.height;
  return 1;
}

}  // namespace

extern "C" int ReadBitmapSize(const char *filename, int *width, int *height,
                              char *error) {
  BitmapChoice choice;
  if (!picfile::ChooseBitmapFile(filename, choice, error)) return 0;
  const int ok = choice.format == kGzipPbm
                     ? ReadPbmgzBitmapSize(choice.name, width, height, error)
                     : ReadPbmBitmapSize(choice.name, width, height, error);
  if (ok) picfile::RememberBitmapChoice(choice);
  return ok;
}

extern "C" int ReadBitmap(const char *filename, unsigned char **bitmap,
                          int *width, int *height, int xmin, int xmax,
                          int ymin, int ymax, char *error) {
  BitmapChoice choice;
  if (!picfile::ChooseBitmapFile(filename, choice, error)) return 0;
  unsigned char *whole = nullptr;
  int W = 0, H = 0;
  const int ok = choice.format == kGzipPbm
                     ? ReadPbmgzBitmap(choice.name, &whole, &W, &H, error)
                     : ReadPbmBitmap(choice.name, &whole, &W, &H, error);
  if (!ok) return 0;
  picfile::RememberBitmapChoice(choice);
  if (!picfile::IsWholePicture(W, H, xmin, xmax, ymin, ymax) &&
      !CutRegion(filename, &whole, &W, &H, xmin, xmax, ymin, ymax, error)) {
    return 0;
  }
  *bitmap = whole;
  *width = W;
  *height = H;
  return 1;
}
