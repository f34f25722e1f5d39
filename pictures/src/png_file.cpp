// png_file.cpp -- an 8-bit RGB PNG, written whole through the tools' temporary-and-rename writer.
#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <pairreg/warp.h>

#include "picture_message.h"

namespace pictures {
namespace {

struct PngTrap {
  char message[256];
};

// Keeps libpng's text and returns to EncodePng's setjmp; libpng's default
// handler would print it and abort.
[[noreturn]] void ReturnToWriter(png_structp png, png_const_charp text) {
  auto *trap = static_cast<PngTrap *>(png_get_error_ptr(png));
  std::snprintf(trap->message, sizeof trap->message, "%s", text);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Nothing with a destructor lives in this frame and nothing local changes
// after setjmp, so a libpng error's longjmp skips no cleanup.
int EncodePng(FILE *file, int width, int height, png_bytepp rows, PngTrap &trap) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &trap, ReturnToWriter, IgnoreWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(trap.message, sizeof trap.message, "out of memory");
    return 0;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return 0;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 1;
}

// Fills the temporary file that WriteFileWhole hands over with the picture.
int WritePngContent(const char *file, void *picturePointer, char *error) {
  const RgbPicture &picture = *static_cast<const RgbPicture *>(picturePointer);
  std::vector<png_bytep> rows(picture.height());
  for (int y = 0; y < picture.height(); ++y) rows[y] = const_cast<png_bytep>(picture.Row(y));
  FILE *stream = std::fopen(file, "wb");
  if (stream == nullptr) {
    return Fail(error, "Could not create the PNG file %.*s: %s\n", kShownPath, file,
                std::strerror(errno));
  }
  PngTrap trap{};
  const int encoded = EncodePng(stream, picture.width(), picture.height(), rows.data(), trap);
  const bool flushed = encoded && std::fflush(stream) == 0;
  const int flushErrno = errno;
  const bool closed = std::fclose(stream) == 0;
  const int closeErrno = errno;
  const char *reason = !encoded  ? trap.message
                       : !flushed ? std::strerror(flushErrno)
                       : !closed  ? std::strerror(closeErrno)
                                  : nullptr;
  if (reason == nullptr) return 1;
  return Fail(error, "Could not write the PNG file %.*s: %s\n", kShownPath, file, reason);
}

}  // namespace

int WritePngWhole(const char *path, const RgbPicture &picture, char *error) {
  return WriteFileWhole(path, &WritePngContent, const_cast<RgbPicture *>(&picture), error);
}

}  // namespace pictures
