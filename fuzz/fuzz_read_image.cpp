// fuzz_read_image.cpp -- libFuzzer entry: arbitrary bytes read as PGM, TIFF and JPEG through ReadImage, whole and as a region.
#include <pairreg/picfile.h>

#include <dirent.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input_file.h"

namespace {

void ReadAllWays(const std::string &name) {
  char error[4096];
  unsigned char *image = nullptr;
  int width = 0, height = 0;
  if (ReadImage(name.c_str(), &image, &width, &height, -1, -1, -1, -1, error)) {
    std::free(image);
  }
  if (ReadImage(name.c_str(), &image, &width, &height, 3, 40, -2, 17, error)) {
    std::free(image);
  }
  ReadImageSize(name.c_str(), &width, &height, error);
}

// A small gradient, so that every seed decodes to something non-trivial.
std::vector<unsigned char> SeedPixels(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  return pixels;
}

void WriteJpegSeed(const std::string &path, int width, int height, int components) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  const std::vector<unsigned char> samples = SeedPixels(width * components, height);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row[1] = {const_cast<unsigned char *>(samples.data()) +
                       info.next_scanline * width * components};
    jpeg_write_scanlines(&info, row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

bool IsEmptyFolder(const char *path) {
  DIR *dir = opendir(path);
  if (dir == nullptr) return false;
  int entries = 0;
  while (readdir(dir) != nullptr) ++entries;
  closedir(dir);
  return entries == 2;  // "." and ".."
}

// Seeds a fresh corpus folder with one small file of each kind the readers
// know, written by the library itself and by libjpeg.
void WriteSeeds(const std::string &folder) {
  char error[4096];
  const std::vector<unsigned char> pixels = SeedPixels(21, 13);
  WriteImage((folder + "/seed.pgm").c_str(), pixels.data(), 21, 13, 0, error);
  WriteImage((folder + "/seed-plain.tif").c_str(), pixels.data(), 21, 13, 0, error);
  WriteImage((folder + "/seed-deflate.tif").c_str(), pixels.data(), 21, 13, 1, error);
  WriteJpegSeed(folder + "/seed-gray.jpg", 21, 13, 1);
  WriteJpegSeed(folder + "/seed-colour.jpg", 19, 11, 3);
}

}  // namespace

// The first folder on the command line is the corpus; an empty one gets seeds.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  // libtiff's own lines on stderr would only slow the run down.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  for (int i = 1; i < *argc; ++i) {
    const char *arg = (*argv)[i];
    if (arg[0] == '-') continue;
    if (IsEmptyFolder(arg)) WriteSeeds(arg);
    break;
  }
  return 0;
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *const kExtensions[] = {".pgm", ".tif", ".jpg"};
  const std::string base = fuzz_input::PathOf("input");
  for (const char *extension : kExtensions) {
    fuzz_input::WriteFile(base + extension, data, size);
    ReadAllWays(base + extension);
  }
  // The same bytes found by basename search, from wherever the index stands.
  ReadAllWays(base);
  for (const char *extension : kExtensions) std::remove((base + extension).c_str());
  return 0;
}
