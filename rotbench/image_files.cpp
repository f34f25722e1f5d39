// image_files.cpp -- reads "left.pgm" and writes "out.pgm" through the file library, ending the program on a failure.
#include "image_files.h"

#include <pairreg/picfile.h>

#include "bench_error.h"

namespace pairreg {
namespace rotbench {

namespace {

// The file library's messages always fit in 4096 bytes; this is the size
// the benchmark has always given it.
constexpr int kMessageBytes = 4608;

}  // namespace

HostImage ReadSourceImage() {
  char msg[kMessageBytes];
  HostImage image;
  if (!ReadImage("left.pgm", &image.pixels, &image.width, &image.height, -1, -1, -1, -1,
                 msg))
    Error("ReadImage failed: %s\n", msg);
  return image;
}

void WriteResultImage(const unsigned char *pixels, int width, int height) {
  char msg[kMessageBytes];
  if (!WriteImage("out.pgm", pixels, width, height, 0, msg))
    Error("Could not write image: %s\n", msg);
}

}  // namespace rotbench
}  // namespace pairreg
