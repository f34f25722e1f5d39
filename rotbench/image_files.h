// image_files.h -- the benchmark's two files: the source "left.pgm" and the result "out.pgm", in the working folder.
#ifndef PAIRREG_ROTBENCH_IMAGE_FILES_H
#define PAIRREG_ROTBENCH_IMAGE_FILES_H

namespace pairreg {
namespace rotbench {

// A grayscale image as the file library hands it out: a malloc block the
// caller frees.
struct HostImage {
  unsigned char *pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Reads the whole of "left.pgm"; a failure ends through Error with
// "ReadImage failed: " and the file library's message.
HostImage ReadSourceImage();

// Writes "out.pgm" uncompressed; a failure ends through Error with
// "Could not write image: " and the file library's message.
void WriteResultImage(const unsigned char *pixels, int width, int height);

}  // namespace rotbench
}  // namespace pairreg

#endif  // PAIRREG_ROTBENCH_IMAGE_FILES_H
