// anyimage.h -- any section image read into 8 bits, and its mask, reduced by 2^S while reading.
//
// Names: a name that exists is that file. Otherwise a name that does not end
// in .tif, .tiff, .pgm, .jpg, .jpeg, .png (or, for a mask, .pbm, .pbm.gz),
// in any case, is a basename completed as the file library completes it:
// the first existing of .tif .tiff .TIF .TIFF .pgm .PGM .jpg .jpeg .JPG
// .JPEG, then .png .PNG (a mask tries .pbm and .pbm.gz first), always from
// the first; messages then name the file found.
//
// Formats are chosen by the file's first bytes, whatever its name:
// - TIFF and BigTIFF: 8- or 16-bit unsigned samples, striped or tiled, any
//   compression libtiff decodes; 1 sample (gray), 2 (gray and alpha), 3 (RGB)
//   or 4 (RGBA), interleaved. A one-sample image whose photometric
//   interpretation is not min-is-black is inverted, as picfile's ReadImage
//   does. Only the first directory is read.
// - PNG: 1- to 16-bit gray, gray and alpha, RGB, RGBA and palette.
// - Binary PGM (P5) with a maxval from 1 to 65535; above 255 the samples are
//   16-bit big-endian.
// - JPEG, through picfile's ReadJpgImage (colour as its luminance; CMYK is
//   refused), so of fewer than 2^31 pixels (46340 x 46340, for a square).
// Alpha is ignored. RGB becomes gray with integer weights,
// (77 R + 150 G + 29 B + 128) >> 8, at the file's own depth, so that equal
// channels give that same gray exactly.
//
// To 8 bits:
// - 8-bit data pass through unchanged, whatever the range: byte for byte
//   what picfile's ReadImage gives for the same file. So one range serves a
//   pair of a 16-bit image and an 8-bit reference.
// - Deeper data with a range [low, high] (in the file's own units):
//   out = round(clamp((v - low) * 255 / (high - low), 0, 255)).
// - Deeper data without a range are stretched robustly: of the N values of
//   the reduced image, sorted, the one at rank floor((N - 1) / 1000) (the
//   0.1st percentile) maps to 0 and the one at rank N - 1 minus that (the
//   99.9th) to 255, linearly as above. Lone hot or dead pixels thus do not
//   flatten the contrast. When more values sit exactly at the highest (or
//   lowest) value than that trims, they are a saturation (or floor) level:
//   the two percentiles are then taken among the other values, and the
//   report's warning says so. When the two are equal the true minimum and
//   maximum are used instead; an image whose values are all equal is
//   refused.
//
// Reduction by 2^S (S = scale): every output pixel is the mean, rounded half
// up, of its 2^S x 2^S block of the file; the blocks of the right and bottom
// edges hold fewer pixels and average those they have. The output is
// ceil(W / 2^S) x ceil(H / 2^S). Files are read a strip or a row of tiles at
// a time: besides the output, about one band of 2^S rows (or one row of
// tiles) is held, never the whole file at full resolution (except a JPEG,
// or an interlaced PNG, which are decoded whole). Memory follows the data
// read, not the size a header declares: a PGM shorter than its header says,
// a TIFF whose strips or tiles (uncompressed, PackBits, deflate or LZW)
// cannot decode to the declared size, a PNG whose bytes could not, even at
// deflate's greatest ratio, and a JPEG whose bytes could not even at one
// bit per block, are refused before their pixels are read.
//
// Masks: 255 usable ... 0 unusable. A PBM or gzip PBM (black pixels, set
// bits, are unusable), or any image above where 0 is unusable and any other
// value usable; it must be exactly the image's file size, and it is reduced
// like the image, each output value the share of usable pixels in its
// block scaled to 0..255.
//
// A caller's samples (sample_source.h) go the same way: each reader below
// that takes an ImageInput reads its source when it has one, 8- or 16-bit
// gray (a mask's 0 unusable, any other value usable), and names it by its
// `path`.
//
// Errors are values: each function returns "" on success, or one line
// naming the file that says why. On failure the outputs are left untouched
// and nothing is left allocated or open. Nothing is printed.
#ifndef PAIRREG_ANYIMAGE_H
#define PAIRREG_ANYIMAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include <pairreg/sample_source.h>

namespace pairreg {

constexpr int kMinSectionSide = 64, kMaxSectionSide = 65536;

// Row-major, top row first, no padding.
struct GrayImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
};

// A --range LO HI, in the file's own units; it applies to images of more
// than 8 bits.
struct GrayRange {
  bool given = false;
  double low = 0, high = 0;
};

struct ImageReadOptions {
  GrayRange range;
  int scale = 0;  // reduce by 2^scale while reading
};

// What the file held and which of its values became 0 and 255.
struct ImageReadReport {
  int bits = 8;      // bits per sample as stored (8 or 16; low-depth PNG counts as 8)
  int channels = 1;  // samples per pixel in the file, alpha included
  double low = 0, high = 255;
  int fileWidth = 0, fileHeight = 0;
  // One line naming the file when the stretch left out a saturation or
  // floor level (see above), for the caller to show; else "".
  std::string warning;
};

// Each side of the file must be from kMinSectionSide to kMaxSectionSide,
// and each side of the reduced image at least kMinSectionSide.
std::string ReadSectionImage(const ImageInput &input, const ImageReadOptions &options,
                             GrayImage *image, ImageReadReport *report = nullptr);

// ReadSectionImage for an image of any size (at least 1 x 1), for tools
// that resample or measure an image rather than register it.
std::string ReadGrayImage(const ImageInput &input, const ImageReadOptions &options,
                          GrayImage *image, ImageReadReport *report = nullptr);

// The size of the image in the file, and when asked its bits per sample as
// ImageReadReport counts them, read from its header where the format allows.
std::string ReadImageFileSize(const ImageInput &input, int *width, int *height,
                              int *bits = nullptr);

// An image's gray values as its file holds them (8 or 16 bits), reduced by
// 2^scale as ReadGrayImage reduces them, but mapped to nothing: for what
// keeps a section's own depth, and for a stretch shared by many sections.
struct GrayValues {
  int width = 0, height = 0;
  int bits = 8;
  std::vector<uint16_t> values;  // row-major, top row first
};
std::string ReadGrayValues(const ImageInput &input, int scale, GrayValues *values);

// The robust stretch that deeper data without a range get (see "To 8
// bits"), of the values `histogram` counts (65536 counts, value v at v):
// counted over many images, it gives them all one mapping. `range` gets it,
// marked given; `warning`, when not null, the line about a saturation or
// floor level left out, else "". `name` starts the messages.
std::string StretchOfHistogram(const std::string &name, const std::vector<uint64_t> &histogram,
                               GrayRange *range, std::string *warning = nullptr);

// `imageName` names the image the mask belongs to, for the size message;
// `fileWidth` x `fileHeight` is that image's size in its file.
std::string ReadSectionMask(const ImageInput &input, const std::string &imageName,
                            int fileWidth, int fileHeight, int scale,
                            std::vector<unsigned char> *mask);

// The file `name` stands for, as the readers above find it (see Names): for
// a tool that must know which file it read, e.g. so as not to write over
// it. "" and the file's path, or one line naming `name` when none is found.
std::string FindSectionFile(const std::string &name, std::string *path);
std::string FindMaskFile(const std::string &name, std::string *path);

// Samples already in memory, row-major, top row first, no padding: bytes
// (bits 8) or 16-bit values in the machine's order (bits 16). They go the
// way a file's samples of that depth go, so that an array and a file of the
// same samples give the same image, byte for byte; messages start with
// `name` where a file's would start with its path.
struct GraySamples {
  const void *data = nullptr;
  int bits = 8;
  int width = 0, height = 0;
};

// ReadSectionImage for samples in memory.
std::string MapSectionSamples(const std::string &name, const GraySamples &samples,
                              const ImageReadOptions &options, GrayImage *image,
                              ImageReadReport *report = nullptr);

// ReadGrayImage for samples in memory.
std::string MapGraySamples(const std::string &name, const GraySamples &samples,
                           const ImageReadOptions &options, GrayImage *image,
                           ImageReadReport *report = nullptr);

// ReadGrayValues for samples in memory.
std::string ReduceGraySamples(const std::string &name, const GraySamples &samples, int scale,
                              GrayValues *values);

// ReadSectionMask for a mask in memory, 0 unusable and any other value
// usable, which must be `imageWidth` x `imageHeight`.
std::string ReduceSectionMask(const std::string &name, const std::string &imageName,
                              const GraySamples &samples, int imageWidth, int imageHeight,
                              int scale, std::vector<unsigned char> *mask);

}  // namespace pairreg

#endif  // PAIRREG_ANYIMAGE_H
