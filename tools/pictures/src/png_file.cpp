// png_file.cpp -- an 8-bit RGB PNG written through a temporary file beside its name and renamed into place.
#include "png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// Creates a file of a fresh name beside `path` (so that the rename stays
// within one file system) with the mode a plain fopen would give.
FILE *CreateBeside(const char *path, std::string &tempName) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = std::string(path) + ".partial-" + std::to_string(getpid()) + "-" +
               std::to_string(attempt);
    const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      FILE *file = fdopen(fd, "wb");
      if (file == nullptr) {
        const int saved = errno;
        close(fd);
        unlink(tempName.c_str());
        errno = saved;
      }
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

int Discard(const std::string &tempName, const char *path, const char *reason, char *error) {
  unlink(tempName.c_str());
  return Fail(error, "Could not write the PNG file %.*s: %s\n", kShownPath, path, reason);
}

}  // namespace

int WritePngWhole(const char *path, const RgbPicture &picture, char *error) {
  std::vector<png_bytep> rows(picture.height());
  for (int y = 0; y < picture.height(); ++y) rows[y] = const_cast<png_bytep>(picture.Row(y));
  std::string tempName;
  FILE *file = CreateBeside(path, tempName);
  if (file == nullptr) {
    return Fail(error, "Could not create the PNG file %.*s: %s\n", kShownPath, path,
                std::strerror(errno));
  }
  PngTrap trap{};
  const int encoded = EncodePng(file, picture.width(), picture.height(), rows.data(), trap);
  // The bytes must be on disk before the rename publishes the name, or a
  // crash could leave a complete-looking but empty file at `path`.
  const bool synced = encoded && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const int syncErrno = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeErrno = errno;
  if (!encoded) return Discard(tempName, path, trap.message, error);
  if (!synced) return Discard(tempName, path, std::strerror(syncErrno), error);
  if (!closed) return Discard(tempName, path, std::strerror(closeErrno), error);
  if (std::rename(tempName.c_str(), path) != 0) {
    return Discard(tempName, path, std::strerror(errno), error);
  }
  return 1;
}

}  // namespace pictures
